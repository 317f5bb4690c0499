// Where windows are and whether they show: outer and client rectangles with
// the layer's own fixed frames, moving, sizing and showing.
#include <algorithm>

#include "platform/window/window_core.h"

namespace {

constexpr LONG kCaptionHeight = 19;
constexpr LONG kDialogFrame = 3;   // caption, dialog frame or modal frame
constexpr LONG kSizingFrame = 4;   // WS_THICKFRAME
constexpr LONG kThinBorder = 1;    // WS_BORDER alone
constexpr LONG kClientEdge = 2;    // WS_EX_CLIENTEDGE
constexpr int kDefaultLeft = 40;   // where the first CW_USEDEFAULT window goes
constexpr int kDefaultStep = 26;   // and how far each next one is cascaded
constexpr int kDefaultCascade = 8;
constexpr int kDefaultWidth = 400;
constexpr int kDefaultHeight = 300;

// Counts the default positions handed out so far; only its remainder by kDefaultCascade matters.
int DefaultPlacements = 0;

// The first match wins, so borders do not add up. WS_CAPTION includes WS_DLGFRAME, so a captioned
// window without a sizing frame gets 3.
LONG TopLevelBorder(DWORD style, DWORD exStyle) {
  if ((style & WS_THICKFRAME) != 0) {
    return kSizingFrame;
  }
  if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
    return kDialogFrame;
  }
  return (style & WS_BORDER) != 0 ? kThinBorder : 0;
}

LPARAM SizeParameter(const Window& window) {
  return MAKELPARAM(static_cast<WORD>(ClientWidth(window)),
                    static_cast<WORD>(ClientHeight(window)));
}

// Minimizing commands count as showing too: a minimized window still has WS_VISIBLE.
bool Showing(int command) {
  return command != SW_HIDE;
}

bool Minimizing(int command) {
  return command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
}

// Commands left out, such as SW_SHOWNOACTIVATE and SW_SHOWNA, show the window without moving the
// focus.
bool Activating(int command) {
  return command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE ||
         command == SW_SHOWDEFAULT || command == SW_SHOWMAXIMIZED;
}

// The handle must name a live window. Nothing is sent when the state is already right, so
// WM_SHOWWINDOW marks a real change.
void SetVisible(HWND handle, bool visible) {
  Window* window = WindowOf(handle);
  if (((window->style & WS_VISIBLE) != 0) == visible) {
    return;
  }
  if (visible) {
    window->style |= WS_VISIBLE;
  } else {
    window->style &= ~WS_VISIBLE;
  }
  // The style is already updated when the renderer reads it. The message comes last because its
  // handler may destroy the window, and nothing here touches the window afterwards.
  Renderer().VisibilityChanged(handle);
  SendMessageA(handle, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
}

// Accepts a missing window because ShowWindow calls it after SetVisible, whose WM_SHOWWINDOW
// handler may have destroyed it. Child windows are never minimized.
void SetMinimized(HWND handle, bool minimized) {
  Window* window = WindowOf(handle);
  if (window == nullptr || (window->style & WS_CHILD) != 0 || window->minimized == minimized) {
    return;
  }
  window->minimized = minimized;
  if (minimized) {
    DropFocusWithin(handle);
  }
  Renderer().VisibilityChanged(handle);
  // Minimizing reports a size of 0 by 0; restoring reports the client size worked out from the
  // placement, which minimizing left unchanged.
  SendMessageA(handle, WM_SIZE, minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
               minimized ? 0 : SizeParameter(*window));
}

// What WM_MOVE reports: the client area's corner on screen for a top-level
// window, in the parent's client area for a child.
POINT MovedClientCorner(const Window& window) {
  if ((window.style & WS_CHILD) == 0) {
    return ClientOriginOnScreen(window);
  }
  const RECT frame = FrameOf(window);
  return POINT{window.placement.left + frame.left, window.placement.top + frame.top};
}

}  // namespace

// Returns the thickness of each side, not a rectangle on screen. A child has equal sides and no
// caption, and its edges add up: WS_EX_CLIENTEDGE with WS_BORDER gives 2 + 1 = 3.
RECT FrameOf(const Window& window) {
  if ((window.style & WS_CHILD) != 0) {
    const LONG edge = ((window.exStyle & WS_EX_CLIENTEDGE) != 0 ? kClientEdge : 0) +
                      ((window.style & WS_BORDER) != 0 ? kThinBorder : 0);
    return RECT{edge, edge, edge, edge};
  }
  const LONG border = TopLevelBorder(window.style, window.exStyle);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so both must be set; testing for nonzero
  // would give a caption to a window with only a border. A captioned sizing window has a top of 4
  // + 19 = 23.
  const LONG caption = (window.style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0;
  return RECT{border, border + caption, border, border};
}

// Never negative: a window 5 wide with 4 on each side gives 0, not -3, which would turn into 65533
// when packed into a message.
int ClientWidth(const Window& window) {
  const RECT frame = FrameOf(window);
  return std::max<LONG>(0, window.placement.right - window.placement.left - frame.left -
                               frame.right);
}

int ClientHeight(const Window& window) {
  const RECT frame = FrameOf(window);
  return std::max<LONG>(0, window.placement.bottom - window.placement.top - frame.top -
                               frame.bottom);
}

// Climbs to the top-level window and adds each level's offset and frame on the way back. A
// captioned sizing window at (40, 40) has its origin at (44, 63); a child at (10, 20) inside it
// with a client edge has (56, 85).
POINT ClientOriginOnScreen(const Window& window) {
  POINT origin{0, 0};
  if (const Window* parent = WindowOf(window.parent)) {
    origin = ClientOriginOnScreen(*parent);
  }
  const RECT frame = FrameOf(window);
  return POINT{origin.x + window.placement.left + frame.left,
               origin.y + window.placement.top + frame.top};
}

// CW_USEDEFAULT in x makes y ignored, and in width makes height ignored. Otherwise negative sizes
// become 0.
RECT DefaultTopLevelPlacement(int x, int y, int width, int height) {
  if (x == CW_USEDEFAULT) {
    // The first window goes to 40, the second to 66, the eighth to 222, and the ninth starts again
    // at 40.
    const int step = (DefaultPlacements++ % kDefaultCascade) * kDefaultStep;
    x = kDefaultLeft + step;
    y = kDefaultLeft + step;
  }
  if (width == CW_USEDEFAULT) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  return RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
}

void ResetDefaultPlacements() { DefaultPlacements = 0; }

// The common path of MoveWindow and SetWindowPos: store, tell the renderer, then send WM_MOVE and
// WM_SIZE as needed. The handle must name a live window. The messages are sent directly, so
// handlers run before this returns.
void PlaceWindow(HWND handle, RECT placement) {
  Window* window = WindowOf(handle);
  const RECT before = window->placement;
  window->placement = placement;
  // Moving looks only at the top left corner and sizing only at the extents: (0, 0, 100, 50) to
  // (10, 0, 110, 50) is a move alone, although the right edge changed as well.
  const bool moved = before.left != placement.left || before.top != placement.top;
  const bool sized = before.right - before.left != placement.right - placement.left ||
                     before.bottom - before.top != placement.bottom - placement.top;
  if (!moved && !sized) {
    return;
  }
  Renderer().WindowPlaced(handle);
  if (moved) {
    const POINT corner = MovedClientCorner(*window);
    SendMessageA(handle, WM_MOVE, 0,
                 MAKELPARAM(static_cast<WORD>(corner.x), static_cast<WORD>(corner.y)));
  }
  // The WM_MOVE handler may have destroyed the window, so it is looked up again before the pointer
  // is used. The size sent is the current one, including any change that handler made.
  if (sized && WindowOf(handle) != nullptr) {
    SendMessageA(handle, WM_SIZE, window->minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
                 SizeParameter(*window));
  }
}

// Does nothing for a child, or when the focus is already on the window or inside it, so showing a
// dialog again leaves the operator's field focused.
void ActivateWindow(HWND handle) {
  if (TopLevelOf(handle) == handle && !IsDescendantOrSelf(handle, GetFocus())) {
    SetFocus(handle);
  }
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  const Window* target = WindowOf(window);
  if (target == nullptr || rect == nullptr) {
    return FALSE;
  }
  // A placement is relative to the parent's client area, so that origin is added; a top-level
  // window has no parent and keeps (0, 0).
  POINT origin{0, 0};
  if (const Window* parent = WindowOf(target->parent)) {
    origin = ClientOriginOnScreen(*parent);
  }
  *rect = RECT{origin.x + target->placement.left, origin.y + target->placement.top,
               origin.x + target->placement.right, origin.y + target->placement.bottom};
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  const Window* target = WindowOf(window);
  if (target == nullptr || rect == nullptr) {
    return FALSE;
  }
  *rect = RECT{0, 0, ClientWidth(*target), ClientHeight(*target)};
  return TRUE;
}

// The repaint flag is ignored, and negative sizes are taken as 0.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  if (WindowOf(window) == nullptr) {
    return FALSE;
  }
  PlaceWindow(window, RECT{x, y, x + std::max(0, width), y + std::max(0, height)});
  return TRUE;
}

// The insert-after window is ignored. Position and size are merged into one rectangle first, so a
// combined change reaches PlaceWindow once.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  const Window* target = WindowOf(window);
  if (target == nullptr) {
    return FALSE;
  }
  RECT placement = target->placement;
  if ((flags & SWP_NOMOVE) == 0) {
    placement = RECT{x, y, x + (placement.right - placement.left),
                     y + (placement.bottom - placement.top)};
  }
  // Runs after the move step because right and bottom are measured from the new left and top.
  if ((flags & SWP_NOSIZE) == 0) {
    placement.right = placement.left + std::max(0, width);
    placement.bottom = placement.top + std::max(0, height);
  }
  PlaceWindow(window, placement);
  // Handlers run by PlaceWindow may have destroyed the window, hence the fresh check. If both show
  // and hide are asked for, show wins.
  if ((flags & SWP_SHOWWINDOW) != 0 && IsWindow(window)) {
    SetVisible(window, true);
    if ((flags & SWP_NOACTIVATE) == 0) {
      ActivateWindow(window);
    }
  } else if ((flags & SWP_HIDEWINDOW) != 0 && IsWindow(window)) {
    SetVisible(window, false);
  }
  return TRUE;
}

// Returns whether the window was visible before the call, not whether the call worked.
BOOL ShowWindow(HWND window, int command) {
  const Window* target = WindowOf(window);
  if (target == nullptr) {
    return FALSE;
  }
  // Read before SetVisible, which changes the style and may run a handler that destroys the
  // window.
  const bool wasVisible = (target->style & WS_VISIBLE) != 0;
  if (!Showing(command)) {
    SetVisible(window, false);
    if (IsWindow(window)) {
      DropFocusWithin(window);
    }
    return wasVisible ? TRUE : FALSE;
  }
  SetVisible(window, true);
  // SW_SHOW matches neither branch, so a minimized window stays minimized and, by the check below,
  // does not take the focus.
  if (Minimizing(command)) {
    SetMinimized(window, true);
  } else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT) {
    SetMinimized(window, false);
  }
  if (Activating(command) && IsWindow(window) && !WindowOf(window)->minimized) {
    ActivateWindow(window);
  }
  return wasVisible ? TRUE : FALSE;
}

// Sends no paint message; it only reports whether the window exists.
BOOL UpdateWindow(HWND window) { return IsWindow(window); }

BOOL ClientToScreen(HWND window, LPPOINT point) {
  const Window* target = WindowOf(window);
  if (target == nullptr || point == nullptr) {
    return FALSE;
  }
  const POINT origin = ClientOriginOnScreen(*target);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

// The inverse of ClientToScreen: with the origin at (44, 63), the screen point (54, 68) becomes
// (10, 5).
BOOL ScreenToClient(HWND window, LPPOINT point) {
  const Window* target = WindowOf(window);
  if (target == nullptr || point == nullptr) {
    return FALSE;
  }
  const POINT origin = ClientOriginOnScreen(*target);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}
