// The keyboard focus and the tab order (creation order over WS_TABSTOP
// children).
#include "platform/window/window_core.h"

namespace {

// May briefly hold a window that no longer exists; GetFocus clears it, so code here reads the
// focus through that function when it needs a live window.
HWND FocusWindow = nullptr;

bool IsTabStop(HWND handle) {
  const Window* window = WindowOf(handle);
  return window != nullptr && (window->style & WS_TABSTOP) != 0 &&
         (window->style & WS_VISIBLE) != 0 && (window->style & WS_DISABLED) == 0;
}

// The direct child of `dialog` that holds `control`, or NULL.
HWND DirectChildHolding(HWND dialog, HWND control) {
  for (const Window* window = WindowOf(control); window != nullptr;
       window = WindowOf(window->parent)) {
    if (window->parent == dialog) {
      return window->handle;
    }
  }
  return nullptr;
}

}  // namespace

void DropFocusWithin(HWND handle) {
  if (IsDescendantOrSelf(handle, FocusWindow)) {
    // The focus is dropped without WM_KILLFOCUS; only the renderer hears of it.
    FocusWindow = nullptr;
    Renderer().FocusChanged(nullptr);
  }
}

void ResetFocus() { FocusWindow = nullptr; }

HWND GetFocus() {
  if (WindowOf(FocusWindow) == nullptr) {
    FocusWindow = nullptr;
  }
  return FocusWindow;
}

HWND SetFocus(HWND window) {
  const HWND previous = GetFocus();
  if (window != nullptr && WindowOf(window) == nullptr) {
    return nullptr;
  }
  if (window == previous) {
    return previous;
  }
  // The new focus is stored and shown before any message goes out, so a handler that calls
  // GetFocus sees the new window.
  FocusWindow = window;
  Renderer().FocusChanged(window);
  if (previous != nullptr) {
    SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  }
  // The WM_KILLFOCUS handler may have moved the focus elsewhere; then this window must not be told
  // that it has it.
  if (window != nullptr && FocusWindow == window) {
    SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  return previous;
}

HWND GetActiveWindow() { return TopLevelOf(GetFocus()); }

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  const Window* window = WindowOf(dialog);
  if (window == nullptr || window->children.empty()) {
    return nullptr;
  }
  const std::vector<HWND>& children = window->children;
  const int count = static_cast<int>(children.size());
  const HWND start = DirectChildHolding(dialog, control);
  // Without a starting child the search begins just outside the list: forwards from -1 it tries 0
  // first, backwards from count the last child.
  int at = previous != FALSE ? count : -1;
  for (int i = 0; i < count; ++i) {
    if (children[static_cast<std::size_t>(i)] == start) {
      at = i;
    }
  }
  const int step = previous != FALSE ? -1 : 1;
  for (int n = 1; n <= count; ++n) {
    // The second addition keeps the index from going negative. With three children, stepping back
    // from 0 gives -1, then 2.
    const int i = ((at + step * n) % count + count) % count;
    if (IsTabStop(children[static_cast<std::size_t>(i)])) {
      return children[static_cast<std::size_t>(i)];
    }
  }
  // With no tab stop among the children the starting child comes back, which may be null.
  return start;
}
