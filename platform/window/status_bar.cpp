// The msctls_statusbar32 class: parts with texts along the bottom of the
// parent's client area, placed again on each WM_SIZE.
#include <algorithm>

#include "platform/window/window_core.h"

namespace {

constexpr int kStatusBarHeight = 20;
constexpr WPARAM kMaxParts = 256;
constexpr WPARAM kSimpleModePart = 255;

// The handle must belong to a live bar, which StatusBarProcedure has looked up before calling. The
// position and size the bar was created with do not matter, because WM_CREATE already places it
// here.
void PlaceAlongParentBottom(HWND handle) {
  const Window* bar = WindowOf(handle);
  const Window* parent = WindowOf(bar->parent);
  if (parent == nullptr) {
    return;
  }
  const int width = ClientWidth(*parent);
  const int height = ClientHeight(*parent);
  // A parent client area of 640 × 480 puts the bar at {0, 460, 640, 480}.
  PlaceWindow(handle, RECT{0, height - kStatusBarHeight, width, height});
}

LRESULT SetParts(HWND handle, Window& bar, WPARAM count, LPARAM edges) {
  const int* rights = reinterpret_cast<const int*>(edges);
  // A refused call leaves the old parts untouched.
  if (count == 0 || count > kMaxParts || rights == nullptr) {
    return FALSE;
  }
  // Parts that remain keep their texts, added ones start empty, and those past the new count are
  // lost with their texts.
  bar.parts.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    bar.parts[i].right = rights[i];
  }
  Renderer().PartsChanged(handle);
  return TRUE;
}

LRESULT SetPartText(HWND handle, Window& bar, WPARAM wParam, LPARAM text) {
  // The part number is the low byte alone; flags such as SBT_NOBORDERS sit above it and are
  // dropped, so 0x0102 means part 2.
  const WPARAM part = LOBYTE(wParam);
  if (part == kSimpleModePart || part >= bar.parts.size()) {
    return FALSE;
  }
  const char* value = reinterpret_cast<const char*>(text);
  // A null text clears the part.
  bar.parts[part].text.assign(value != nullptr ? value : "");
  Renderer().PartTextChanged(handle, static_cast<int>(part));
  return TRUE;
}

// Writes at most `capacity` edges but returns the full part count, so a caller can pass null edges
// to learn how many there are.
LRESULT GetParts(const Window& bar, WPARAM capacity, LPARAM edges) {
  int* rights = reinterpret_cast<int*>(edges);
  if (rights != nullptr) {
    const std::size_t count = std::min<std::size_t>(capacity, bar.parts.size());
    for (std::size_t i = 0; i < count; ++i) {
      rights[i] = bar.parts[i].right;
    }
  }
  return static_cast<LRESULT>(bar.parts.size());
}

LRESULT GetPartRect(const Window& bar, WPARAM part, LPARAM rect) {
  RECT* out = reinterpret_cast<RECT*>(rect);
  if (part >= bar.parts.size() || out == nullptr) {
    return FALSE;
  }
  const int width = ClientWidth(bar);
  // A part starts where the one before it ends. With a width of 400 and edges {100, 250, -1}, part
  // 1 spans 100 to 250 and part 2 spans 250 to 400, as a negative edge means the bar's full width.
  // An edge below its predecessor gives an empty rectangle, not a reversed one.
  const int left = part == 0 ? 0 : std::min(bar.parts[part - 1].right, width);
  const int right = bar.parts[part].right < 0 ? width : std::min(bar.parts[part].right, width);
  *out = RECT{left, 0, std::max(left, right), ClientHeight(bar)};
  return TRUE;
}

}  // namespace

LRESULT StatusBarProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* bar = WindowOf(window);
  if (bar == nullptr) {
    return 0;
  }
  switch (message) {
    case WM_CREATE:
    case WM_SIZE: PlaceAlongParentBottom(window); return 0;
    case SB_SETPARTS: return SetParts(window, *bar, wParam, lParam);
    case SB_GETPARTS: return GetParts(*bar, wParam, lParam);
    case SB_SETTEXTA: return SetPartText(window, *bar, wParam, lParam);
    case SB_GETTEXTA:
    case SB_GETTEXTLENGTHA: {
      const WPARAM part = LOBYTE(wParam);
      if (part >= bar->parts.size()) {
        return 0;
      }
      const std::string& text = bar->parts[part].text;
      // The message carries no capacity: the buffer must hold the text and its closing zero, so
      // callers ask for the length with SB_GETTEXTLENGTHA first.
      if (message == SB_GETTEXTA && lParam != 0) {
        char* buffer = reinterpret_cast<char*>(lParam);
        text.copy(buffer, text.size());
        buffer[text.size()] = '\0';
      }
      return MAKELRESULT(static_cast<WORD>(text.size()), 0);
    }
    case SB_GETRECT: return GetPartRect(*bar, wParam, lParam);
    case WM_SETTEXT: {
      // The default handling sets the window text and decides the result; part 0 then shows the
      // same text, if the bar has parts.
      const LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      SetPartText(window, *bar, 0, lParam);
      return result;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
