// Every window by handle: creation with its WM_NCCREATE/WM_CREATE sequence,
// destruction in its fixed order, and the lookups the other operations share.
//
// Windows live in a tagged-handle table, so a destroyed or made-up handle is
// recognised and refused.
#include <algorithm>
#include <cstdint>

#include "platform/tagged_handles.h"
#include "platform/window/window_core.h"

namespace {

// Stores the windows in a handle table and links them by handle: children through parent and
// children, top-level windows through TopLevels and owner. CreateWindowExA fills and links an
// entry before it sends the creation messages; DestroyWindow hands over to DestroyTree, which
// sends the closing messages and releases the entry last. A window procedure can destroy windows
// while it handles a message, so handles are carried across sends and looked up or tested again
// afterwards.
TaggedHandleTable<Window> Windows(0x57D0);
std::vector<HWND> TopLevels;

// A new window, or null when the table is full.
Window* AllocateWindow() {
  const auto handle = static_cast<HWND>(Windows.Add(Window{}));
  Window* window = Windows.Find(handle);
  if (window != nullptr) {
    window->handle = handle;
  }
  return window;
}

void Unlink(Window& window) {
  std::vector<HWND>* list = &TopLevels;
  // A top-level window is stored with a null parent, so the lookup finds nothing and the handle is
  // taken out of TopLevels.
  if (Window* parent = WindowOf(window.parent)) {
    list = &parent->children;
  }
  list->erase(std::remove(list->begin(), list->end(), window.handle), list->end());
}

void ReleaseWindow(Window& window) {
  // Unlinking reads the window's parent and handle, so it has to come before the entry is removed.
  Unlink(window);
  Windows.Remove(window.handle);
}

WindowKind KindOf(ControlClass control, bool child) {
  // Without WS_CHILD even a built-in class such as BUTTON gives a TopLevel window; a child of a
  // registered class becomes a Panel.
  if (!child) {
    return WindowKind::TopLevel;
  }
  switch (control) {
    case ControlClass::Button: return WindowKind::Button;
    case ControlClass::Static: return WindowKind::Static;
    case ControlClass::Edit: return WindowKind::Edit;
    case ControlClass::ComboBox: return WindowKind::ComboBox;
    case ControlClass::ListBox: return WindowKind::ListBox;
    case ControlClass::StatusBar: return WindowKind::StatusBar;
    case ControlClass::None: break;
  }
  return WindowKind::Panel;
}

RECT ChildPlacement(int x, int y, int width, int height) {
  // CW_USEDEFAULT counts as 0 for a child, and negative sizes are raised to 0: x 10 with width 80
  // gives right 90, with width -5 right 10.
  auto value = [](int v) { return v == CW_USEDEFAULT ? 0 : v; };
  const int w = std::max(0, value(width));
  const int h = std::max(0, value(height));
  return RECT{value(x), value(y), value(x) + w, value(y) + h};
}

void DestroyTree(HWND handle);

void DestroyOwnedWindows(HWND owner) {
  // Works on a copy, because each DestroyTree erases handles from TopLevels. A handle in the copy
  // may be gone by its turn, hence the fresh lookup.
  const std::vector<HWND> windows = TopLevels;
  for (HWND candidate : windows) {
    const Window* window = WindowOf(candidate);
    if (window != nullptr && window->owner == owner && !window->destroying) {
      DestroyTree(candidate);
    }
  }
}

void HideForDestruction(Window& window) {
  if ((window.style & WS_VISIBLE) != 0) {
    window.style &= ~WS_VISIBLE;
    Renderer().VisibilityChanged(window.handle);
  }
}

// Owned windows go first, then WM_DESTROY to the window while its children
// still exist, then each child in creation order (the same way), then
// WM_NCDESTROY; the renderer learns of children before their parent. Timers
// go last, so none set while handling the destruction outlives the window.
void DestroyTree(HWND handle) {
  Window* window = WindowOf(handle);
  // Set before any message goes out: a handler that calls DestroyWindow on this window again gets
  // FALSE instead of starting a second destruction.
  window->destroying = true;
  // Style, owner and focus are noted now, because DropFocusWithin clears the focus and the entry
  // no longer exists when the last step needs them.
  const bool topLevel = (window->style & WS_CHILD) == 0;
  const HWND owner = window->owner;
  const bool hadFocus = IsDescendantOrSelf(handle, GetFocus());
  DestroyOwnedWindows(handle);
  HideForDestruction(*window);
  DropFocusWithin(handle);
  SendMessageA(handle, WM_DESTROY, 0, 0);
  // Copied because each child's Unlink erases it from the parent's own list during the loop.
  const std::vector<HWND> children = WindowOf(handle)->children;
  for (HWND child : children) {
    if (const Window* c = WindowOf(child); c != nullptr && !c->destroying) {
      DestroyTree(child);
    }
  }
  SendMessageA(handle, WM_NCDESTROY, 0, 0);
  KillWindowTimers(handle);
  Renderer().WindowDestroyed(handle);
  ReleaseWindow(*WindowOf(handle));
  // The owner gets the focus only if nothing else took it meanwhile and it is enabled and visible.
  // A program that disabled the owner for a dialog must enable it before destroying the dialog, or
  // the focus stays empty.
  if (topLevel && hadFocus && GetFocus() == nullptr && IsWindowEnabled(owner) &&
      IsWindowVisible(owner)) {
    SetFocus(owner);
  }
}

bool SendCreationMessages(HWND handle, CREATESTRUCTA* creation) {
  // The two messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1. The IsWindow tests
  // catch a handler that destroyed the window but still returned success.
  if (SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(creation)) == 0) {
    return false;
  }
  return IsWindow(handle) &&
         SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(creation)) != -1 &&
         IsWindow(handle);
}

void FinishCreation(HWND handle, bool visible) {
  const Window* window = WindowOf(handle);
  SendMessageA(handle, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(static_cast<WORD>(ClientWidth(*window)),
                          static_cast<WORD>(ClientHeight(*window))));
  // The WM_SIZE handler may have destroyed the window, so it is tested again before it is shown.
  if (visible && IsWindow(handle)) {
    ShowWindow(handle, SW_SHOW);
  }
}

}  // namespace

Window* WindowOf(HWND handle) {
  return Windows.Find(handle);
}

const std::vector<HWND>& TopLevelWindowList() { return TopLevels; }

HWND TopLevelOf(HWND handle) {
  Window* window = WindowOf(handle);
  while (window != nullptr && (window->style & WS_CHILD) != 0) {
    window = WindowOf(window->parent);
  }
  return window != nullptr ? window->handle : nullptr;
}

// Follows parent links, not owners: a dialog does not count as lying within the window that owns
// it. An unknown handle gives false.
bool IsDescendantOrSelf(HWND ancestor, HWND handle) {
  for (const Window* window = WindowOf(handle); window != nullptr;
       window = WindowOf(window->parent)) {
    if (window->handle == ancestor) {
      return true;
    }
  }
  return false;
}

bool TakesInput(HWND handle) {
  const Window* window = WindowOf(handle);
  // Without this test an unknown handle would skip the loop and be reported as taking input.
  if (window == nullptr) {
    return false;
  }
  for (; window != nullptr; window = WindowOf(window->parent)) {
    if ((window->style & WS_VISIBLE) == 0 || (window->style & WS_DISABLED) != 0 ||
        window->destroying) {
      return false;
    }
  }
  return true;
}

// A window counts until ReleaseWindow removes it, so its class cannot be unregistered from its own
// WM_DESTROY or WM_NCDESTROY handler.
bool AnyWindowOfClass(const WindowClassEntry* windowClass) {
  return Windows.AnyLive([&](const Window& window) { return window.windowClass == windowClass; });
}

void ResetWindowTable() {
  // The predicate keeps nothing. Windows end here without WM_DESTROY or a call to the renderer.
  Windows.RemoveUnless([](const Window&) { return false; });
  TopLevels.clear();
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  WindowClassEntry* windowClass = FindWindowClass(className);
  // A given parent must exist even for a top-level window, where it only serves to find the owner.
  if (windowClass == nullptr || (parent != nullptr && WindowOf(parent) == nullptr)) {
    return nullptr;
  }
  const bool child = (style & WS_CHILD) != 0;
  if (child && parent == nullptr) {
    return nullptr;
  }
  if (!child && (style & WS_POPUP) == 0) {
    style |= WS_CAPTION | WS_CLIPSIBLINGS;  // overlapped windows always have a caption
  }
  const bool visible = (style & WS_VISIBLE) != 0;

  Window* allocated = AllocateWindow();
  if (allocated == nullptr) {
    return nullptr;
  }
  Window& window = *allocated;
  window.windowClass = windowClass;
  window.kind = KindOf(windowClass->control, child);
  window.procedure = windowClass->procedure;
  window.parent = child ? parent : nullptr;
  // An owner is raised to its top-level window: given a button inside a dialog as parent, the
  // dialog becomes the owner.
  window.owner = child ? nullptr : TopLevelOf(parent);
  // Held back so that the window is still hidden during WM_CREATE and the first WM_SIZE;
  // FinishCreation shows it through ShowWindow.
  window.style = style & ~WS_VISIBLE;
  window.exStyle = exStyle;
  // For a child the menu argument carries the control id.
  window.id = child ? static_cast<int>(reinterpret_cast<std::intptr_t>(menu)) : 0;
  window.instance = instance;
  window.placement = child ? ChildPlacement(x, y, width, height)
                           : DefaultTopLevelPlacement(x, y, width, height);
  window.text = windowName != nullptr ? windowName : "";
  // One slot for every 4 bytes, rounded up: 10 extra bytes give (10 + 3) / 4 = 3 slots. Each slot
  // holds a whole LONG_PTR, so a pointer fits even where it takes 8 bytes.
  window.extra.assign(static_cast<std::size_t>((windowClass->windowExtraBytes + 3) / 4), 0);
  if (window.kind == WindowKind::StatusBar) {
    window.parts.push_back(StatusPart{-1, {}});  // one part across the whole bar
  }
  const HWND handle = window.handle;
  if (child) {
    WindowOf(parent)->children.push_back(handle);
  } else {
    TopLevels.push_back(handle);
  }
  Renderer().WindowCreated(handle);

  // The members stand in CREATESTRUCTA's order, with height before width and y before x. Handlers
  // see the caller's position, CW_USEDEFAULT included, and the style with WS_VISIBLE and any added
  // caption bits.
  CREATESTRUCTA creation{param,  instance, menu,  parent, height,    width,
                         y,      x,        static_cast<LONG>(style), windowName,
                         className, exStyle};
  if (!SendCreationMessages(handle, &creation)) {
    // A refused window goes through the full destruction, so its procedure also receives
    // WM_DESTROY and WM_NCDESTROY.
    if (IsWindow(handle)) {
      DestroyWindow(handle);
    }
    return nullptr;
  }
  FinishCreation(handle, visible);
  return IsWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
  const Window* target = WindowOf(window);
  if (target == nullptr || target->destroying) {
    return FALSE;
  }
  DestroyTree(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return WindowOf(window) != nullptr ? TRUE : FALSE; }

HWND GetParent(HWND window) {
  const Window* target = WindowOf(window);
  if (target == nullptr) {
    return nullptr;
  }
  if ((target->style & WS_CHILD) != 0) {
    return target->parent;
  }
  // Only a popup reports its owner here; for an owned overlapped window the result is null, while
  // GetWindow with GW_OWNER still names the owner.
  return (target->style & WS_POPUP) != 0 ? target->owner : nullptr;
}

HWND GetWindow(HWND window, UINT relation) {
  const Window* target = WindowOf(window);
  if (target == nullptr) {
    return nullptr;
  }
  if (relation == GW_OWNER) {
    return target->owner;
  }
  if (relation == GW_CHILD) {
    return target->children.empty() ? nullptr : target->children.front();
  }
  const Window* parent = WindowOf(target->parent);
  // Siblings are in creation order, not stacking order: of children A, B and C, the next after B
  // is C, and after C null.
  const std::vector<HWND>& siblings = parent != nullptr ? parent->children : TopLevels;
  const auto at = std::find(siblings.begin(), siblings.end(), window);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return at + 1 < siblings.end() ? *(at + 1) : nullptr;
    case GW_HWNDPREV: return at > siblings.begin() ? *(at - 1) : nullptr;
    default: return nullptr;
  }
}

int GetDlgCtrlID(HWND control) {
  const Window* target = WindowOf(control);
  return target != nullptr ? target->id : 0;
}

LONG_PTR GetWindowLongA(HWND window, int index) {
  const Window* target = WindowOf(window);
  if (target == nullptr) {
    return 0;
  }
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(target->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(target->exStyle);
    case GWL_ID: return target->id;
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(target->instance);
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(target->procedure);
    case GWLP_USERDATA: return target->userData;
    default: break;
  }
  // From 0 up, the index is a byte offset in steps of 4. With 10 extra bytes, 8 reaches the last
  // of 3 slots, while 6 and 12 return 0.
  if (index < 0 || index % 4 != 0 || static_cast<std::size_t>(index / 4) >= target->extra.size()) {
    return 0;
  }
  return target->extra[static_cast<std::size_t>(index / 4)];
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value) {
  Window* target = WindowOf(window);
  if (target == nullptr) {
    return 0;
  }
  // Read before the switch overwrites it, since the old value is the result.
  const LONG_PTR previous = GetWindowLongA(window, index);
  switch (index) {
    case GWL_STYLE:
      // The whole style is replaced without comparing bits, so the renderer is told of state,
      // enabling and visibility alike. No message goes to the window.
      target->style = static_cast<DWORD>(value);
      Renderer().StateChanged(window);
      Renderer().EnabledChanged(window);
      Renderer().VisibilityChanged(window);
      return previous;
    case GWL_EXSTYLE: target->exStyle = static_cast<DWORD>(value); return previous;
    case GWL_ID: target->id = static_cast<int>(value); return previous;
    case GWL_HINSTANCE: target->instance = reinterpret_cast<HINSTANCE>(value); return previous;
    // Changes this window alone; the class entry keeps its procedure for windows created later.
    // The returned procedure is what a subclassing one needs to pass messages on.
    case GWL_WNDPROC: target->procedure = reinterpret_cast<WNDPROC>(value); return previous;
    case GWLP_USERDATA: target->userData = value; return previous;
    default: break;
  }
  if (index < 0 || index % 4 != 0 || static_cast<std::size_t>(index / 4) >= target->extra.size()) {
    return 0;
  }
  target->extra[static_cast<std::size_t>(index / 4)] = value;
  return previous;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) { return GetWindowLongA(window, index); }

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  return SetWindowLongA(window, index, value);
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* target = WindowOf(window);
  if (target == nullptr) {
    return FALSE;
  }
  const bool wasDisabled = (target->style & WS_DISABLED) != 0;
  // Both sides are true for a window already disabled and both false for one already enabled;
  // either way nothing changes and WM_ENABLE is not sent. The result tells whether the window was
  // disabled before the call.
  if (wasDisabled == (enable == FALSE)) {
    return wasDisabled ? TRUE : FALSE;
  }
  if (enable != FALSE) {
    target->style &= ~WS_DISABLED;
  } else {
    target->style |= WS_DISABLED;
    // The focus may lie in a child, so the whole subtree is checked.
    if (IsDescendantOrSelf(window, GetFocus())) {
      SetFocus(nullptr);
    }
  }
  Renderer().EnabledChanged(window);
  SendMessageA(window, WM_ENABLE, enable != FALSE ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  const Window* target = WindowOf(window);
  // Looks at the window's own bit only; a control in a disabled dialog still counts as enabled.
  // TakesInput checks the parents too.
  return (target != nullptr && (target->style & WS_DISABLED) == 0) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  for (const Window* target = WindowOf(window); target != nullptr;
       target = WindowOf(target->parent)) {
    if ((target->style & WS_VISIBLE) == 0) {
      return FALSE;
    }
    // The walk ends at the top-level window, so a hidden owner does not make its dialog invisible.
    if ((target->style & WS_CHILD) == 0) {
      return TRUE;
    }
  }
  return FALSE;
}

HMODULE GetModuleHandleA(LPCSTR) {
  // The name is ignored: every module, null included, gets the same handle.
  return reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x400000));
}

// Nothing to do, as the status bar class is already among the built-in ones.
void InitCommonControls() {}
