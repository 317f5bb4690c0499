// Top-level windows and panels on screen, and what every child widget shares:
// its place inside the top-level window, visibility, enabled state, focus.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>

#include <string>

#include "platform/text/code_page.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

// Under a window manager the FLTK window is the client area; the manager
// draws its own frame around it.
class TopLevelWidget final : public Fl_Double_Window, public ScreenWidget {
 public:
  // The client rectangle sizes the FLTK window, and the last step is Show, which may put it on
  // screen, so the callback, size range and non-modal state must be set before it.
  TopLevelWidget(HWND window, const WindowFacts& facts)
      : Fl_Double_Window(facts.clientRect.left, facts.clientRect.top, ClientWidth(facts),
                         ClientHeight(facts)),
        ScreenWidget(window) {
    // An Fl_Group makes itself the current group when constructed; ending it here keeps widgets
    // made later from being added to this window by accident.
    end();
    // Children keep their places: a resizable window's program places them
    // again on WM_SIZE.
    resizable(nullptr);
    // With no resizable child and no size range FLTK gives a window a fixed size, so only a window
    // with a sizing frame gets a range.
    if ((facts.style & WS_THICKFRAME) != 0) {
      size_range(kSmallestResizedWidth, kSmallestResizedHeight);
    }
    callback(CloseBoxPressed, this);
    if (facts.owner != nullptr) {
      set_non_modal();
    }
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }
  Fl_Group* ChildArea() override { return this; }

  void Show(const WindowFacts& facts) override {
    const std::string title = Utf8FromCodePage(facts.text);
    // The label is null until the first title is set. The text must be copied, since title dies at
    // the end of this call.
    if (label() == nullptr || title != label()) {
      copy_label(title.c_str());
    }
    // The flag marks a resize that comes from the core, so the resize override does not report it
    // back as something the user did.
    placing_ = true;
    if (x() != facts.clientRect.left || y() != facts.clientRect.top ||
        w() != ClientWidth(facts) || h() != ClientHeight(facts)) {
      resize(facts.clientRect.left, facts.clientRect.top, ClientWidth(facts), ClientHeight(facts));
    }
    placing_ = false;
    // Hidden wins over minimized. A window already on screen is left alone, because calling show()
    // again would also raise it above the others.
    if (!facts.visible) {
      hide();
    } else if (facts.minimized) {
      iconize();
    } else if (!shown() || !visible()) {
      show();
    }
    redraw();
  }

  int handle(int event) override {
    switch (event) {
      case FL_KEYBOARD:
        // Keys reach the focused control only: no moving between controls.
        // The keys a window acts on itself (arrows, +, -, Home, ...) come
        // here when no text control has the focus.
        return ReportWindowKey();
      // Child widgets get the event first through the base class; only what none of them takes is
      // reported as a mouse action on the window itself. Returning 1 for the push makes FLTK send
      // the drags and the release that follow here too.
      case FL_PUSH:
      case FL_DRAG:
      case FL_RELEASE:
      case FL_MOUSEWHEEL:
        if (Fl_Double_Window::handle(event) != 0) {
          return 1;
        }
        ReportMouse(event);
        return 1;
      // Moves are reported even when they are over a child, and still passed on so that the
      // children see them.
      case FL_MOVE:
        ReportMouse(event);
        return Fl_Double_Window::handle(event);
      case FL_FOCUS:
        TakeFocusWithin();
        return 1;
      case FL_HIDE:
      case FL_SHOW:
        ReportMinimizing(event == FL_HIDE);
        break;
      default:
        break;
    }
    return Fl_Double_Window::handle(event);
  }

  void resize(int x, int y, int width, int height) override {
    // This has to be worked out before the base class call, which changes w() and h().
    const bool sized = width != w() || height != h();
    if (!placing_ && hwnd() != nullptr) {
      ReportMove(x, y);
    }
    Fl_Double_Window::resize(x, y, width, height);
    // The new size is reported only after the FLTK window has it, so code run by the core in
    // answer finds the widget at its new size. A pure move sends no size.
    if (!placing_ && hwnd() != nullptr && sized) {
      InputResized(hwnd(), width, height);
    }
  }

 private:
  static int ClientWidth(const WindowFacts& facts) {
    return facts.clientRect.right - facts.clientRect.left;
  }
  static int ClientHeight(const WindowFacts& facts) {
    return facts.clientRect.bottom - facts.clientRect.top;
  }

  // The window callback runs for the close box and for Escape; Escape does
  // not close a window here.
  static void CloseBoxPressed(Fl_Widget*, void* data) {
    // Setting this callback replaces FLTK's default one, which would hide the window. Here the
    // close box only becomes input, and the window stays until the core changes its facts.
    auto* self = static_cast<TopLevelWidget*>(data);
    if (Fl::event() == FL_CLOSE && self->hwnd() != nullptr) {
      InputCloseBox(self->hwnd());
    }
  }

  // The window manager unmaps an iconified window and maps it again when it
  // is restored; changes the core made itself are already in its facts.
  void ReportMinimizing(bool hiding) {
    WindowFacts facts{};
    // A window the core has hidden also gets FL_HIDE, but its facts already say it is not visible,
    // so that is not taken for minimizing.
    if (hwnd() == nullptr || !shown() || !GetWindowFacts(hwnd(), &facts) || !facts.visible) {
      return;
    }
    // When the user iconifies a window, hiding is true and minimized still false, so it is
    // reported. When the core did it, both are true and nothing is sent.
    if (hiding != facts.minimized) {
      InputMinimized(hwnd(), hiding);
    }
  }

  // The window gets the keyboard: the control the core holds focused goes
  // on having it when it lies in this window; else the window itself has it.
  void TakeFocusWithin() {
    const HWND focus = GetFocus();
    ScreenWidget* focused = ScreenWidgetOf(focus);
    if (focused != nullptr && focused->Widget().window() == this) {
      TakeCoreFocus(focus);
    } else {
      Fl::focus(this);
    }
  }

  void ReportMove(int x, int y) {
    WindowFacts facts{};
    // A position equal to the one in the facts is no news, so a change of size alone reports no
    // move.
    if (!GetWindowFacts(hwnd(), &facts) ||
        (x == facts.clientRect.left && y == facts.clientRect.top)) {
      return;
    }
    // FLTK gives the client area's corner but the core wants the window's. With a window left of
    // 100 and a client left of 104, an x of 204 is reported as 200.
    InputMoved(hwnd(), x - (facts.clientRect.left - facts.windowRect.left),
               y - (facts.clientRect.top - facts.windowRect.top));
  }

  void ReportMouse(int event) {
    if (hwnd() == nullptr) {
      return;
    }
    const int x = Fl::event_x();
    const int y = Fl::event_y();
    switch (event) {
      case FL_PUSH:
        // FLTK counts repeated clicks from 0, so any count above 0 marks a double click.
        InputMouseButton(hwnd(), x, y, true, Fl::event_clicks() > 0);
        break;
      case FL_RELEASE: InputMouseButton(hwnd(), x, y, false, false); break;
      case FL_MOUSEWHEEL:
        if (Fl::event_dy() != 0) {
          // FLTK counts a turn towards the user as positive, Windows as negative. One notch down,
          // a dy of 1, becomes -WHEEL_DELTA.
          InputMouseWheel(hwnd(), x, y, -Fl::event_dy() * WHEEL_DELTA);
        }
        break;
      // Both FL_DRAG and FL_MOVE end here, and the button state tells the core which of them it
      // is.
      default: InputMouseMove(hwnd(), x, y, (Fl::event_state() & FL_BUTTON1) != 0); break;
    }
  }

  // Returns 1 only when the core used the key; 0 tells FLTK that the window did not want it.
  int ReportWindowKey() {
    const UINT key = WindowKeyOf(Fl::event_key(), Fl::event_text());
    return key != 0 && hwnd() != nullptr && InputKey(hwnd(), key) ? 1 : 0;
  }

  static UINT WindowKeyOf(int key, const char* text) {
    // The key code is checked before the typed text, because the keypad's plus also types "+" and
    // would otherwise come out as VK_OEM_PLUS instead of VK_ADD.
    switch (key) {
      case FL_Left: return VK_LEFT;
      case FL_Right: return VK_RIGHT;
      case FL_Up: return VK_UP;
      case FL_Down: return VK_DOWN;
      case FL_Home: return VK_HOME;
      case FL_End: return VK_END;
      case FL_Page_Up: return VK_PRIOR;
      case FL_Page_Down: return VK_NEXT;
      case FL_KP + '+': return VK_ADD;
      case FL_KP + '-': return VK_SUBTRACT;
      default: break;
    }
    const std::string typed = text != nullptr ? text : "";
    // Both characters give the same virtual key, so zooming or adding with "=" needs no Shift.
    if (typed == "+" || typed == "=") return VK_OEM_PLUS;
    if (typed == "-") return VK_OEM_MINUS;
    return 0;
  }

  static constexpr int kSmallestResizedWidth = 320;
  static constexpr int kSmallestResizedHeight = 240;
  bool placing_ = false;
};

class PanelWidget final : public Fl_Group, public ScreenWidget {
 public:
  PanelWidget(HWND window, const WindowFacts& facts) : Fl_Group(0, 0, 1, 1), ScreenWidget(window) {
    end();
    // With no resizable child FLTK does not stretch the children when the panel changes size;
    // their sizes come from the core's facts.
    resizable(nullptr);
    box(FL_FLAT_BOX);
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }
  Fl_Group* ChildArea() override { return this; }
  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    redraw();
  }
};

// Shows again each direct child that has a widget. A child panel whose own rectangle changed does
// the same for its children through ShowChildBasics, so the change travels down the tree.
void ShowChildrenAgain(HWND window) {
  for (int i = 0; HWND child = ChildWindowAt(window, i); ++i) {
    WindowFacts facts{};
    ScreenWidget* widget = ScreenWidgetOf(child);
    if (widget != nullptr && GetWindowFacts(child, &facts)) {
      widget->Show(facts);
    }
  }
}

// These kinds need FLTK's own focus for typing or list keys; TakeCoreFocus gives the focus of
// other kinds to their window.
bool TakesTextFocus(WindowKind kind) {
  return kind == WindowKind::Edit || kind == WindowKind::ComboBox || kind == WindowKind::ListBox;
}

}  // namespace

ScreenWidget* ScreenWidgetOf(HWND window) {
  WindowFacts facts{};
  if (window == nullptr || !GetWindowFacts(window, &facts)) {
    return nullptr;
  }
  // The stored pointer must have been a ScreenWidget pointer when it became void*. The widgets
  // inherit from an FLTK class first, so a pointer to that base would have a different address and
  // break this cast.
  return static_cast<ScreenWidget*>(facts.rendererData);
}

// FLTK places children relative to the enclosing window, not to their parent group, so this climbs
// through panels to the top-level facts. A child at screen x 150 in a window whose client area
// starts at 100 gets x 50, however many panels lie between.
WidgetRect ChildWidgetRect(const WindowFacts& facts) {
  WindowFacts top = facts;
  while (top.kind != WindowKind::TopLevel && top.parent != nullptr) {
    if (!GetWindowFacts(top.parent, &top)) {
      break;
    }
  }
  return {facts.windowRect.left - top.clientRect.left, facts.windowRect.top - top.clientRect.top,
          facts.windowRect.right - facts.windowRect.left,
          facts.windowRect.bottom - facts.windowRect.top};
}

void ShowChildBasics(ScreenWidget& child, const WindowFacts& facts) {
  Fl_Widget& widget = child.Widget();
  const WidgetRect rect = ChildWidgetRect(facts);
  if (widget.x() != rect.x || widget.y() != rect.y || widget.w() != rect.width ||
      widget.h() != rect.height) {
    widget.resize(rect.x, rect.y, rect.width, rect.height);
    // The whole window is redrawn because the place the widget has left must be painted over too.
    if (widget.window() != nullptr) {
      widget.window()->redraw();
    }
    if (child.ChildArea() != nullptr) {
      ShowChildrenAgain(child.hwnd());
    }
  }
  if (facts.visible && !widget.visible()) {
    widget.show();
  } else if (!facts.visible && widget.visible()) {
    widget.hide();
  }
  // Containers keep their active state, since FLTK treats every widget inside an inactive group as
  // inactive, whatever its own facts say.
  if (child.ChildArea() == nullptr) {
    if (facts.enabled && !widget.active()) {
      widget.activate();
    } else if (!facts.enabled && widget.active()) {
      widget.deactivate();
    }
  }
}

// The sunken client edge wins when a window has both styles.
Fl_Boxtype EdgeOf(const WindowFacts& facts) {
  if ((facts.exStyle & WS_EX_CLIENTEDGE) != 0) {
    return FL_DOWN_BOX;
  }
  if ((facts.style & WS_BORDER) != 0) {
    return FL_BORDER_BOX;
  }
  return FL_FLAT_BOX;
}

void TakeCoreFocus(HWND window) {
  WindowFacts facts{};
  ScreenWidget* widget = ScreenWidgetOf(window);
  if (widget == nullptr || !GetWindowFacts(window, &facts)) {
    return;
  }
  Fl_Widget& target = widget->Widget();
  // Setting the focus again would send needless focus events.
  if (Fl::focus() == &target) {
    return;
  }
  // If the widget refuses the focus, the window takes it instead, as for the other kinds.
  if (TakesTextFocus(facts.kind) && target.take_focus()) {
    return;
  }
  // Buttons, statics and windows take keys as the window itself.
  Fl::focus(target.window() != nullptr ? target.window() : &target);
}

// Key codes are looked at for FL_KEYBOARD alone; an arrow offered as a shortcut or released gives
// false.
bool KeepsArrowKey(int event) {
  if (event != FL_KEYBOARD) {
    return false;
  }
  switch (Fl::event_key()) {
    case FL_Up:
    case FL_Down:
    case FL_Left:
    case FL_Right:
      return true;
    default:
      return false;
  }
}

ScreenWidget* MakeTopLevelWidget(HWND window, const WindowFacts& facts) {
  // A new FLTK widget joins the current group, so that is cleared first to keep this window from
  // becoming a child of another one.
  Fl_Group::current(nullptr);
  return new TopLevelWidget(window, facts);
}

ScreenWidget* MakePanelWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new PanelWidget(window, facts);
}
