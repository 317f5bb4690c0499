// The message box drawn by this renderer: the icon of its style, the text and
// the buttons of its style, laid out as the classic message box does.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/window/fltk/control_look.h"
#include "platform/window/fltk/screen_dialogs.h"
#include "platform/window/fltk/screen_fonts.h"

namespace {

constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 6;
constexpr int kMaxTextWidth = 400;

struct BoxButton {
  const char* caption;
  int answer;
  int key;  // the key that answers with it besides a click
};

// The buttons of each MB_ type, left to right.
std::vector<BoxButton> ButtonsOf(UINT style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{"OK", IDOK, 'o'}, {"Cancel", IDCANCEL, 'c'}};
    case MB_ABORTRETRYIGNORE:
      return {{"&Abort", IDABORT, 'a'}, {"&Retry", IDRETRY, 'r'}, {"&Ignore", IDIGNORE, 'i'}};
    case MB_YESNOCANCEL:
      return {{"&Yes", IDYES, 'y'}, {"&No", IDNO, 'n'}, {"Cancel", IDCANCEL, 'c'}};
    case MB_YESNO:
      return {{"&Yes", IDYES, 'y'}, {"&No", IDNO, 'n'}};
    case MB_RETRYCANCEL:
      return {{"&Retry", IDRETRY, 'r'}, {"Cancel", IDCANCEL, 'c'}};
    default:
      return {{"OK", IDOK, 'o'}};
  }
}

// Escape and the close box answer with Cancel, or OK when it is the only
// button; boxes without either ignore them.
int EscapeAnswerOf(const std::vector<BoxButton>& buttons) {
  for (const BoxButton& button : buttons) {
    if (button.answer == IDCANCEL) {
      return IDCANCEL;
    }
  }
  // Gives 0 for no answer: a box with Yes and No has neither Cancel nor a single button, so Escape
  // does nothing there.
  return buttons.size() == 1 ? buttons.front().answer : 0;
}

// The style's default is held to the last button: MB_DEFBUTTON3 on a box with two buttons gives
// index 1. The count must be at least 1, which ButtonsOf ensures, or count - 1 would wrap around.
size_t DefaultButtonOf(UINT style, size_t count) {
  const size_t chosen = (style & MB_DEFBUTTON3) != 0 ? 2 : (style & MB_DEFBUTTON2) != 0 ? 1 : 0;
  return std::min(chosen, count - 1);
}

// Draws the style's icon from plain shapes, with all offsets counted inside a square of kIconSize
// pixels. An icon that is not an error, a warning or a question gets the letter i.
class BoxIcon final : public Fl_Widget {
 public:
  BoxIcon(int x, int y, UINT icon) : Fl_Widget(x, y, kIconSize, kIconSize), icon_(icon) {}

  void draw() override {
    switch (icon_) {
      case MB_ICONERROR:
        DrawError();
        break;
      case MB_ICONWARNING:
        DrawWarning();
        break;
      default:
        DrawLetterDisc(icon_ == MB_ICONQUESTION ? "?" : "i");
        break;
    }
  }

 private:
  void DrawError() {
    fl_color(fl_rgb_color(208, 0, 0));
    fl_pie(x(), y(), kIconSize, kIconSize, 0, 360);
    fl_color(FL_WHITE);
    fl_line_style(FL_SOLID | FL_CAP_ROUND, 4);
    fl_line(x() + 10, y() + 10, x() + 21, y() + 21);
    fl_line(x() + 21, y() + 10, x() + 10, y() + 21);
    // The line style is shared drawing state; without this reset, later drawing would inherit the
    // thick round-ended line.
    fl_line_style(0);
  }

  void DrawWarning() {
    fl_color(fl_rgb_color(255, 216, 0));
    fl_polygon(x() + 16, y() + 1, x() + 31, y() + 29, x() + 1, y() + 29);
    fl_color(FL_BLACK);
    fl_loop(x() + 16, y() + 1, x() + 31, y() + 29, x() + 1, y() + 29);
    fl_rectf(x() + 15, y() + 9, 3, 12);
    fl_rectf(x() + 15, y() + 23, 3, 3);
  }

  void DrawLetterDisc(const char* letter) {
    fl_color(fl_rgb_color(0, 64, 192));
    fl_pie(x(), y(), kIconSize, kIconSize, 0, 360);
    fl_color(FL_WHITE);
    fl_font(FL_TIMES_BOLD, 24);
    fl_draw(letter, x(), y(), kIconSize, kIconSize, FL_ALIGN_CENTER, nullptr, 0);
  }

  UINT icon_;
};

class BoxText final : public Fl_Widget {
 public:
  BoxText(int x, int y, int width, int height, std::string text)
      : Fl_Widget(x, y, width, height), text_(std::move(text)) {}

  void draw() override {
    fl_font(PlainFont(false).face, kScreenFontSize);
    fl_color(FL_FOREGROUND_COLOR);
    // The last argument turns off '@' symbols, matching the measuring in LayOut, so the text wraps
    // and shows as it was measured.
    fl_draw(text_.c_str(), x(), y(), w(), h(),
            static_cast<Fl_Align>(FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP), nullptr, 0);
  }

 private:
  std::string text_;
};

class BoxButtonWidget final : public Fl_Button {
 public:
  BoxButtonWidget(int x, int y, const BoxButton& button, bool isDefault)
      : Fl_Button(x, y, kButtonWidth, kButtonHeight), button_(button), default_(isDefault) {
    clear_visible_focus();
  }

  int answer() const { return button_.answer; }

  void draw() override {
    // A pressed button moves its caption one pixel right and down, along with the sunken face.
    const int shift = value() != 0 ? 1 : 0;
    DrawPushButtonFace(x(), y(), w(), h(), value() != 0, default_);
    DrawFittedText(button_.caption, false, x() + 3 + shift, y() + 2 + shift, w() - 6, h() - 4,
                   FL_ALIGN_CENTER, true, FL_FOREGROUND_COLOR);
  }

 private:
  BoxButton button_;
  bool default_;
};

// The box never waits by itself. A click, a key or the close box only stores a value in answer_,
// and the caller polls Answered until it finds one. Zero can mean "not yet" because no button of
// ButtonsOf has that value.
class MessageBoxWindow final : public Fl_Double_Window, public ScreenDialog {
 public:
  explicit MessageBoxWindow(const MessageBoxRequest& request)
      : Fl_Double_Window(1, 1), buttons_(ButtonsOf(request.style)) {
    // The escape answer and the default button both come from buttons_, and LayOut needs the
    // default button, so this order matters.
    escapeAnswer_ = EscapeAnswerOf(buttons_);
    defaultButton_ = DefaultButtonOf(request.style, buttons_.size());
    copy_label(Utf8FromCodePage(request.title).c_str());
    // A raised edge keeps the box apart from its owner where no window
    // manager draws a frame.
    box(FL_UP_BOX);
    LayOut(request);
    end();
    callback(CloseBoxPressed, this);
    if (request.owner != nullptr) {
      // FLTK reads this when the window is shown, so it has to come before show().
      set_non_modal();
    }
    show();
  }

  bool Answered(DialogAnswer* answer) override {
    if (answer_ == 0) {
      return false;
    }
    answer->button = answer_;
    // The window is hidden here and not in the callbacks, so it stays on screen until the answer
    // is collected.
    hide();
    return true;
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
      // event_key() names the key without Shift, so Y and y both match 'y'. Key events end here
      // and are not passed to the base window, whose own key navigation therefore does not run.
      return AnswerByKey(Fl::event_key());
    }
    return Fl_Double_Window::handle(event);
  }

 private:
  // Measures the text first, derives the window size from it and creates the children last. For a
  // text of 100 by 14 pixels with one button and no icon, the width is max(12 + 100 + 12, 75 + 24)
  // = 124, the buttons start at 12 + 14 + 12 + 2 = 40 and the height is 40 + 23 + 12 - 2 = 73.
  void LayOut(const MessageBoxRequest& request) {
    const std::string text = Utf8FromCodePage(request.text);
    // fl_measure uses the current font, so it must be the one BoxText draws with, or lines would
    // break at other places.
    fl_font(PlainFont(false).face, kScreenFontSize);
    int textWidth = kMaxTextWidth;
    int textHeight = 0;
    fl_measure(text.c_str(), textWidth, textHeight, 0);
    if (textWidth > kMaxTextWidth) {
      textWidth = kMaxTextWidth;
      fl_measure(text.c_str(), textWidth, textHeight, 0);
    }
    const UINT icon = request.style & MB_ICONMASK;
    const int textX = icon != 0 ? kMargin + kIconSize + kMargin : kMargin;
    const int bodyHeight = std::max(textHeight, icon != 0 ? kIconSize : 0);
    const int textY = kMargin + (bodyHeight - textHeight) / 2;
    // The gap after the last button is taken off again: three buttons need 3 * 81 - 6 = 237
    // pixels.
    const int rowWidth = static_cast<int>(buttons_.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int width = std::max(textX + textWidth + kMargin, rowWidth + 2 * kMargin);
    const int buttonY = kMargin + bodyHeight + kMargin + 2;
    const int height = buttonY + kButtonHeight + kMargin - 2;
    int x = 0;
    int y = 0;
    CentredPosition(request.owner, width, height, &x, &y);
    // Resizing a group also rescales the children it has, so the final size is set while the
    // window is still empty.
    resize(x, y, width, height);

    // Widgets made between begin() and end() join this window, which deletes them along with
    // itself.
    begin();
    if (icon != 0) {
      new BoxIcon(kMargin, kMargin + (bodyHeight - kIconSize) / 2, icon);
    }
    new BoxText(textX, textY, textWidth + 1, textHeight, text);
    int buttonX = (width - rowWidth) / 2;
    for (size_t i = 0; i < buttons_.size(); ++i) {
      auto* button = new BoxButtonWidget(buttonX, buttonY, buttons_[i], i == defaultButton_);
      button->callback(ButtonPressed, this);
      buttonX += kButtonWidth + kButtonGap;
    }
    end();
  }

  static void ButtonPressed(Fl_Widget* widget, void* data) {
    static_cast<MessageBoxWindow*>(data)->answer_ =
        static_cast<const BoxButtonWidget*>(widget)->answer();
  }

  static void CloseBoxPressed(Fl_Widget*, void* data) {
    auto* self = static_cast<MessageBoxWindow*>(data);
    // This replaces FLTK's default callback, which would hide the window. Without an escape answer
    // the box simply stays open.
    if (Fl::event() == FL_CLOSE && self->escapeAnswer_ != 0) {
      self->answer_ = self->escapeAnswer_;
    }
  }

  int AnswerByKey(int key) {
    if (key == FL_Enter || key == FL_KP_Enter) {
      answer_ = buttons_[defaultButton_].answer;
      return 1;
    }
    // Escape counts as used even when the box has no answer for it, so FLTK does not go on to
    // handle the key itself.
    if (key == FL_Escape) {
      answer_ = escapeAnswer_ != 0 ? escapeAnswer_ : answer_;
      return 1;
    }
    for (const BoxButton& button : buttons_) {
      if (key == button.key) {
        answer_ = button.answer;
        return 1;
      }
    }
    return 0;
  }

  std::vector<BoxButton> buttons_;
  int escapeAnswer_ = 0;
  size_t defaultButton_ = 0;
  int answer_ = 0;
};

}  // namespace

std::unique_ptr<ScreenDialog> OpenScreenMessageBox(const MessageBoxRequest& request) {
  Fl_Group::current(nullptr);
  return std::make_unique<MessageBoxWindow>(request);
}

// Without an owner, or when its facts cannot be read, the whole screen is the area. An owner at
// left 100 and 400 wide puts a box of 200 at 100 + (400 - 200) / 2 = 200. A box larger than the
// screen starts at 0; the inner max keeps the upper limit of the clamp from falling below the
// lower one.
void CentredPosition(HWND owner, int width, int height, int* x, int* y) {
  WindowFacts facts{};
  int areaX = 0;
  int areaY = 0;
  int areaWidth = Fl::w();
  int areaHeight = Fl::h();
  if (owner != nullptr && GetWindowFacts(owner, &facts)) {
    areaX = facts.windowRect.left;
    areaY = facts.windowRect.top;
    areaWidth = facts.windowRect.right - facts.windowRect.left;
    areaHeight = facts.windowRect.bottom - facts.windowRect.top;
  }
  *x = std::clamp(areaX + (areaWidth - width) / 2, 0, std::max(0, Fl::w() - width));
  *y = std::clamp(areaY + (areaHeight - height) / 2, 0, std::max(0, Fl::h() - height));
}
