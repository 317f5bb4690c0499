// What a renderer reads of the core: one window's facts, items, status bar
// parts, and the window lists in creation order.
#include "platform/window/window_core.h"

// Takes a snapshot of one window's state for drawing, with the item and part counts that bound the
// indexes of ItemText, StatusPartText and StatusPartRight. An unknown window or a null `facts`
// gives false and leaves `*facts` as it was.
bool GetWindowFacts(HWND window, WindowFacts* facts) {
  const Window* target = WindowOf(window);
  if (target == nullptr || facts == nullptr) {
    return false;
  }
  // Both rectangles are in screen coordinates, unlike GetClientRect, which starts at (0, 0). A
  // client origin of (104, 130) with a 300 × 200 client area gives {104, 130, 404, 330}.
  RECT windowRect{};
  GetWindowRect(window, &windowRect);
  const POINT client = ClientOriginOnScreen(*target);
  *facts = WindowFacts{
      target->kind,
      target->parent,
      target->owner,
      target->style,
      target->exStyle,
      target->id,
      target->placement,
      windowRect,
      RECT{client.x, client.y, client.x + ClientWidth(*target), client.y + ClientHeight(*target)},
      target->text.c_str(),
      target->font,
      (target->style & WS_DISABLED) == 0,
      (target->style & WS_VISIBLE) != 0,
      target->minimized,
      target->modified,
      target->check,
      target->pushed,
      target->image,
      target->selection,
      static_cast<int>(target->items.size()),
      static_cast<int>(target->parts.size()),
      target->rendererData,
      target->bitmap,
  };
  return true;
}

// Stores the pointer only; GetWindowFacts hands it back. An unknown window is ignored.
void SetRendererData(HWND window, void* data) {
  if (Window* target = WindowOf(window)) {
    target->rendererData = data;
  }
}

// The pointer leads into the window's own string, so use it before the items change or the window
// goes. An empty item gives "", a missing one null.
const char* ItemText(HWND window, int index) {
  const Window* target = WindowOf(window);
  if (target == nullptr || index < 0 || static_cast<std::size_t>(index) >= target->items.size()) {
    return nullptr;
  }
  return target->items[static_cast<std::size_t>(index)].c_str();
}

// The edge comes back as it was set, and a part reaching the bar's right end is set as negative.
// So -1 alone does not prove the part is missing; compare with the part count.
int StatusPartRight(HWND window, int part) {
  const Window* target = WindowOf(window);
  if (target == nullptr || part < 0 || static_cast<std::size_t>(part) >= target->parts.size()) {
    return -1;
  }
  return target->parts[static_cast<std::size_t>(part)].right;
}

const char* StatusPartText(HWND window, int part) {
  const Window* target = WindowOf(window);
  if (target == nullptr || part < 0 || static_cast<std::size_t>(part) >= target->parts.size()) {
    return nullptr;
  }
  return target->parts[static_cast<std::size_t>(part)].text.c_str();
}

// Null marks the end, so a caller can count up from 0 until it gets null.
HWND TopLevelWindowAt(int index) {
  const std::vector<HWND>& windows = TopLevelWindowList();
  return (index >= 0 && static_cast<std::size_t>(index) < windows.size())
             ? windows[static_cast<std::size_t>(index)]
             : nullptr;
}

HWND ChildWindowAt(HWND window, int index) {
  const Window* target = WindowOf(window);
  if (target == nullptr || index < 0 || static_cast<std::size_t>(index) >= target->children.size()) {
    return nullptr;
  }
  return target->children[static_cast<std::size_t>(index)];
}
