// One FLTK widget for every window of the core. The core keeps a pointer to
// it as the window's renderer data; each change the core reports is shown by
// reading the window's facts again and copying what the widget draws.
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>

#include "platform/window/fltk/x_display.h"
#include "platform/window/renderer.h"

class ScreenWidget {
 public:
  explicit ScreenWidget(HWND window) : window_(window) {}
  virtual ~ScreenWidget() = default;
  ScreenWidget(const ScreenWidget&) = delete;
  ScreenWidget& operator=(const ScreenWidget&) = delete;

  // NULL once the core's window is gone; FLTK deletes the widget a little later.
  HWND hwnd() const { return window_; }
  void Forget() { window_ = nullptr; }

  virtual Fl_Widget& Widget() = 0;
  // Where the widgets of child windows go; NULL for controls.
  virtual Fl_Group* ChildArea() { return nullptr; }
  // Shows what the core holds for the window now.
  virtual void Show(const WindowFacts& facts) = 0;

 private:
  HWND window_;
};

ScreenWidget* ScreenWidgetOf(HWND window);

struct WidgetRect {
  int x;
  int y;
  int width;
  int height;
};

// Where a child window lies inside the FLTK window of its top-level window.
WidgetRect ChildWidgetRect(const WindowFacts& facts);
// Places, shows or hides, enables or disables a child's widget as the core
// holds it; a panel that moved takes its children along.
void ShowChildBasics(ScreenWidget& child, const WindowFacts& facts);
// The box of a field or list: sunken with a client edge, framed with a
// border, else flat.
Fl_Boxtype EdgeOf(const WindowFacts& facts);
// Gives a widget that the core says has the focus the FLTK keyboard focus.
void TakeCoreFocus(HWND window);

// FLTK moves its focus on an arrow key that the focused control leaves (a
// field's caret at its end, a list's left and right); on these windows the
// control keeps every arrow key, used or not.
bool KeepsArrowKey(int event);

// The widgets of each window kind.
ScreenWidget* MakeTopLevelWidget(HWND window, const WindowFacts& facts);
ScreenWidget* MakePanelWidget(HWND window, const WindowFacts& facts);
ScreenWidget* MakeButtonWidget(HWND window, const WindowFacts& facts);
ScreenWidget* MakeStaticWidget(HWND window, const WindowFacts& facts);
ScreenWidget* MakeEditWidget(HWND window, const WindowFacts& facts);
ScreenWidget* MakeComboBoxWidget(HWND window, const WindowFacts& facts);
ScreenWidget* MakeListBoxWidget(HWND window, const WindowFacts& facts);
ScreenWidget* MakeStatusBarWidget(HWND window, const WindowFacts& facts);
