// Window classes: the built-in control classes, always there, and the
// program's own, registered and unregistered by name.
#include <cstdint>

#include "platform/text/ascii_case.h"
#include "platform/window/window_core.h"

namespace {

// Keeps two lists of window classes: one built from a fixed table of controls, the other filled by
// RegisterClassExA and thinned by UnregisterClassA. FindWindowClass searches the program's list
// first, so a program class may take a built-in's name and hides it until it is unregistered. Each
// entry sits behind a unique_ptr, so pointers to it survive growth of the vector; windows hold
// such pointers, which is why a class in use cannot be unregistered.
constexpr ATOM kFirstBuiltInAtom = 0xC100;
constexpr ATOM kFirstProgramAtom = 0xC200;
constexpr int kMaxWindowExtraBytes = 40;
constexpr UINT kWindowClassSize32 = 48;  // sizeof(WNDCLASSEXA) on 32-bit Windows

struct BuiltInClass {
  const char* name;
  WNDPROC procedure;
  ControlClass control;
};

constexpr BuiltInClass kBuiltInClasses[] = {
    {"BUTTON", ButtonProcedure, ControlClass::Button},
    {"STATIC", StaticProcedure, ControlClass::Static},
    {"EDIT", EditProcedure, ControlClass::Edit},
    {"COMBOBOX", ComboBoxProcedure, ControlClass::ComboBox},
    {"LISTBOX", ListBoxProcedure, ControlClass::ListBox},
    {"msctls_statusbar32", StatusBarProcedure, ControlClass::StatusBar},
};

std::vector<std::unique_ptr<WindowClassEntry>> BuiltIns() {
  std::vector<std::unique_ptr<WindowClassEntry>> classes;
  ATOM atom = kFirstBuiltInAtom;
  for (const BuiltInClass& builtIn : kBuiltInClasses) {
    // Atoms follow the order of the table: BUTTON gets 0xC100, STATIC 0xC101, up to 0xC105 for the
    // status bar. Reordering the table changes them.
    classes.push_back(std::make_unique<WindowClassEntry>(WindowClassEntry{
        builtIn.name, atom++, builtIn.procedure, 0, 0, nullptr, nullptr, nullptr, nullptr,
        nullptr, builtIn.control}));
  }
  return classes;
}

std::vector<std::unique_ptr<WindowClassEntry>>& BuiltInClasses() {
  static std::vector<std::unique_ptr<WindowClassEntry>> classes = BuiltIns();
  return classes;
}

std::vector<std::unique_ptr<WindowClassEntry>> ProgramClasses;
ATOM NextProgramAtom = kFirstProgramAtom;

WindowClassEntry* FindIn(std::vector<std::unique_ptr<WindowClassEntry>>& classes,
                         LPCSTR nameOrAtom) {
  for (auto& entry : classes) {
    // A value that fits in 16 bits is an atom, not a pointer, and must not be read as a string.
    const bool match = IS_INTRESOURCE(nameOrAtom)
                           ? entry->atom == reinterpret_cast<std::uintptr_t>(nameOrAtom)
                           : CompareWithoutCase(entry->name, nameOrAtom) == 0;
    if (match) {
      return entry.get();
    }
  }
  return nullptr;
}

}  // namespace

WindowClassEntry* FindWindowClass(LPCSTR nameOrAtom) {
  if (nameOrAtom == nullptr) {
    return nullptr;
  }
  if (WindowClassEntry* entry = FindIn(ProgramClasses, nameOrAtom)) {
    return entry;
  }
  return FindIn(BuiltInClasses(), nameOrAtom);
}

void ResetWindowClasses() {
  ProgramClasses.clear();
  // Numbering starts over, so an atom kept from before the reset may name another class
  // afterwards.
  NextProgramAtom = kFirstProgramAtom;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  // The order matters: IS_INTRESOURCE has to rule out an atom before the first character is read.
  // Only the program's list is searched for duplicates, so "Button" can be registered once
  // although a built-in has that name.
  if (windowClass == nullptr ||
      (windowClass->cbSize != sizeof(WNDCLASSEXA) && windowClass->cbSize != kWindowClassSize32) ||
      windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
      IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0' ||
      windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > kMaxWindowExtraBytes ||
      FindIn(ProgramClasses, windowClass->lpszClassName) != nullptr) {
    return 0;
  }
  const ATOM atom = NextProgramAtom++;
  ProgramClasses.push_back(std::make_unique<WindowClassEntry>(WindowClassEntry{
      windowClass->lpszClassName, atom, windowClass->lpfnWndProc, windowClass->cbWndExtra,
      windowClass->style, windowClass->hInstance, windowClass->hIcon, windowClass->hIconSm,
      windowClass->hCursor, windowClass->hbrBackground, ControlClass::None}));
  return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  // Only the program's list is searched, so a built-in class yields FALSE.
  const WindowClassEntry* entry =
      className != nullptr ? FindIn(ProgramClasses, className) : nullptr;
  if (entry == nullptr || AnyWindowOfClass(entry)) {
    return FALSE;
  }
  std::erase_if(ProgramClasses, [entry](const auto& known) { return known.get() == entry; });
  return TRUE;
}
