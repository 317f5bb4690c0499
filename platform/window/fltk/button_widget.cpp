// Buttons on screen: push buttons with a caption or an icon, radio buttons
// and check boxes, whose marks change only when the core says so.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/fl_draw.H>

#include <string>

#include "platform/text/code_page.h"
#include "platform/window/fltk/control_look.h"
#include "platform/window/fltk/icon_images.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

enum class ButtonLook { Push, Radio, Check };

ButtonLook LookOfButton(DWORD style) {
  if ((style & BS_PUSHLIKE) != 0) {
    return ButtonLook::Push;
  }
  switch (style & BS_TYPEMASK) {
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return ButtonLook::Radio;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return ButtonLook::Check;
    default:
      return ButtonLook::Push;
  }
}

class ButtonWidget final : public Fl_Button, public ScreenWidget {
 public:
  ButtonWidget(HWND window, const WindowFacts& facts) : Fl_Button(0, 0, 1, 1), ScreenWidget(window) {
    clear_visible_focus();
    callback(Clicked, this);
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    style_ = facts.style;
    caption_ = Utf8FromCodePage(facts.text);
    bold_ = IsBoldFont(facts.font);
    check_ = facts.check;
    pushed_ = facts.pushed;
    image_ = facts.image;
    redraw();
  }

  // Radio buttons and check boxes change only when the core says so.
  int handle(int event) override {
    if (LookOfButton(style_) == ButtonLook::Push) {
      return Fl_Button::handle(event);
    }
    switch (event) {
      case FL_PUSH:
      case FL_DRAG:
        return 1;
      case FL_RELEASE:
        if (Fl::event_inside(this)) {
          do_callback();
        }
        return 1;
      default:
        return Fl_Button::handle(event);
    }
  }

  void draw() override {
    switch (LookOfButton(style_)) {
      case ButtonLook::Push:
        DrawPush();
        break;
      case ButtonLook::Radio:
      case ButtonLook::Check:
        DrawMarked();
        break;
    }
  }

 private:
  static void Clicked(Fl_Widget*, void* data) {
    auto* self = static_cast<ButtonWidget*>(data);
    if (self->hwnd() != nullptr) {
      InputClick(self->hwnd());
    }
  }

  void DrawPush() {
    const bool checkedLike = (style_ & BS_PUSHLIKE) != 0 && check_ == BST_CHECKED;
    const bool down = pushed_ || value() != 0 || checkedLike;
    const int shift = down ? 1 : 0;
    DrawPushButtonFace(x(), y(), w(), h(), down, (style_ & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    if ((style_ & (BS_ICON | BS_BITMAP)) != 0) {
      if (Fl_Image* image = IconImage(image_, !active_r())) {
        image->draw(x() + (w() - image->w()) / 2 + shift, y() + (h() - image->h()) / 2 + shift);
      }
      return;
    }
    DrawFittedText(caption_.c_str(), bold_, x() + 3 + shift, y() + 2 + shift, w() - 6, h() - 4,
                   FL_ALIGN_CENTER, true, ControlTextColor(active_r()));
  }

  void DrawMarked() {
    fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
    const bool leftText = (style_ & BS_LEFTTEXT) != 0;
    const int markX = leftText ? x() + w() - kMarkSize : x();
    const int markY = y() + (h() - kMarkSize) / 2;
    if (LookOfButton(style_) == ButtonLook::Radio) {
      DrawRadioMark(markX, markY, check_ == BST_CHECKED, active_r());
    } else {
      DrawCheckMark(markX, markY, check_, active_r());
    }
    const int textX = leftText ? x() : x() + kMarkSize + 4;
    DrawFittedText(caption_.c_str(), bold_, textX, y(), w() - kMarkSize - 4, h(),
                   leftText ? FL_ALIGN_RIGHT : FL_ALIGN_LEFT, true, ControlTextColor(active_r()));
  }

  DWORD style_ = 0;
  std::string caption_;
  bool bold_ = false;
  int check_ = BST_UNCHECKED;
  bool pushed_ = false;
  HICON image_ = nullptr;
};

}  // namespace

ScreenWidget* MakeButtonWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new ButtonWidget(window, facts);
}
