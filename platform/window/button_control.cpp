// The BUTTON class: push buttons (also with an icon), check boxes and radio
// buttons, auto radio buttons keeping one mark per WS_GROUP run.
#include "platform/window/window_core.h"

namespace {

// The button types are numbers, not separate flags, so the masked value is compared whole.
DWORD TypeOf(const Window& button) { return button.style & BS_TYPEMASK; }

// The kind is checked first because the low style bits of other window classes have meanings of
// their own.
bool IsRadio(const Window& button) {
  return button.kind == WindowKind::Button &&
         (TypeOf(button) == BS_RADIOBUTTON || TypeOf(button) == BS_AUTORADIOBUTTON);
}

bool HasCheck(const Window& button) {
  const DWORD type = TypeOf(button);
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
         type == BS_3STATE || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// Redraws only on a real change. The handle must be live, as it is not checked here.
void SetCheck(HWND handle, int check) {
  Window* button = WindowOf(handle);
  if (button->check != check) {
    button->check = check;
    Renderer().StateChanged(handle);
  }
}

// The group runs from the nearest sibling at or before the button that has
// WS_GROUP up to the next sibling that has it.
void MarkRadioInGroup(HWND handle) {
  const Window* parent = WindowOf(WindowOf(handle)->parent);
  if (parent == nullptr) {
    SetCheck(handle, BST_CHECKED);  // a radio button that is not a child has no group
    return;
  }
  const std::vector<HWND>& siblings = parent->children;
  std::size_t at = 0;
  // Has no end check: it relies on a child always being in its parent's list.
  while (siblings[at] != handle) {
    ++at;
  }
  std::size_t first = at;
  // With children A (WS_GROUP), B, C and D (WS_GROUP), a click on C walks from 2 back to 0; the
  // loop below then clears A and B and stops at D. Without WS_GROUP before the button, the group
  // starts at the first child.
  while (first > 0 && (WindowOf(siblings[first])->style & WS_GROUP) == 0) {
    --first;
  }
  for (std::size_t i = first; i < siblings.size(); ++i) {
    const Window* sibling = WindowOf(siblings[i]);
    if (i > first && (sibling->style & WS_GROUP) != 0) {
      break;
    }
    // The button itself is skipped, so clicking one already marked does not clear and set it
    // again, with two needless redraws.
    if (i != at && IsRadio(*sibling)) {
      SetCheck(siblings[i], BST_UNCHECKED);
    }
  }
  SetCheck(handle, BST_CHECKED);
}

void Click(HWND handle) {
  if (!TakesInput(handle)) {
    return;
  }
  // Moving the focus can run window procedures that destroy or disable the button, so it is looked
  // up and tested again before anything else is done with it.
  SetFocus(handle);
  const Window* button = WindowOf(handle);
  if (button == nullptr || !TakesInput(handle)) {
    return;
  }
  // Only the auto types change their own mark; the others leave it to the parent, which hears of
  // the click below. BS_AUTO3STATE goes round 0, 1, 2 and back to 0.
  switch (TypeOf(*button)) {
    case BS_AUTORADIOBUTTON: MarkRadioInGroup(handle); break;
    case BS_AUTOCHECKBOX: SetCheck(handle, button->check == BST_CHECKED ? 0 : BST_CHECKED); break;
    case BS_AUTO3STATE: SetCheck(handle, (button->check + 1) % 3); break;
    default: break;
  }
  // Sent after the mark has changed, so a parent that asks for the check state while handling this
  // gets the new one.
  SendMessageA(button->parent, WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(button->id), BN_CLICKED),
               reinterpret_cast<LPARAM>(handle));
}

LRESULT State(HWND handle, const Window& button) {
  // The check value fills the low two bits, below the pushed and focus bits: checked with the
  // focus is 1 | 8 = 9.
  return button.check | (button.pushed ? BST_PUSHED : 0) | (GetFocus() == handle ? BST_FOCUS : 0);
}

}  // namespace

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* button = WindowOf(window);
  if (button == nullptr) {
    return 0;
  }
  switch (message) {
    case kInputClickMessage:
    case BM_CLICK: Click(window); return 0;
    case BM_GETCHECK: return button->check;
    case BM_SETCHECK:
      if (HasCheck(*button)) {
        // The mask keeps the stored value clear of the bits that State adds for pushed and focus.
        SetCheck(window, static_cast<int>(wParam) & 3);
      }
      return 0;
    case BM_GETSTATE: return State(window, *button);
    case BM_SETSTATE:
      if (button->pushed != (wParam != 0)) {
        button->pushed = wParam != 0;
        Renderer().StateChanged(window);
      }
      return 0;
    case BM_SETSTYLE:
      // Only the low word, with the button's type, is replaced. The high word holds the general
      // window styles, WS_GROUP among them, so the button stays in its radio group.
      button->style = (button->style & 0xFFFF0000) | LOWORD(wParam);
      Renderer().StateChanged(window);
      return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(button->image);
    case BM_SETIMAGE: {
      if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP) {
        return 0;
      }
      // Icons and bitmaps share the one field. The old image is handed back, not destroyed, so it
      // remains the sender's to release.
      const HICON previous = button->image;
      button->image = reinterpret_cast<HICON>(lParam);
      Renderer().StateChanged(window);
      return reinterpret_cast<LRESULT>(previous);
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
