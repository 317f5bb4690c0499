// The built-in controls on screen: buttons, statics, edits, list boxes and
// status bars, each drawn from a copy of the core's state and reporting the
// operator's input to the core.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/fltk/bitmap_image.h"
#include "platform/text/code_page.h"
#include "platform/window/fltk/control_look.h"
#include "platform/window/fltk/icon_images.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

enum class ButtonLook { Push, Radio, Check };

// BS_PUSHLIKE is tested first, so a check box that carries it is drawn and handled as a push
// button. The type is a number held in the masked bits, not a set of flags, and has to be compared
// as a whole. Types not listed here count as push buttons.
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

// FLTK's own button value serves only for the press in progress on a push button. The lasting
// state (check mark, pushed, caption) is copied from the core by Show, and draw works from those
// copies alone.
class ButtonWidget final : public Fl_Button, public ScreenWidget {
 public:
  ButtonWidget(HWND window, const WindowFacts& facts) : Fl_Button(0, 0, 1, 1), ScreenWidget(window) {
    clear_visible_focus();
    // Clicked casts the pointer back to ButtonWidget, so exactly that type has to be passed: with
    // two base classes, a pointer to one of them may hold another address.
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
        // Claiming the press makes FLTK send the drag and the release here too. Fl_Button does not
        // see these events, so it cannot flip its value by itself.
        return 1;
      case FL_RELEASE:
        // A release outside the button cancels the click. Inside, the core hears of it through
        // Clicked, and the mark stays as it is until the next Show.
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
    // Three things hold the face down: the core's pushed state, a mouse press that FLTK is
    // tracking, and a push-like button that is checked. The content then moves one pixel right and
    // down with the face.
    const bool down = pushed_ || value() != 0 || checkedLike;
    const int shift = down ? 1 : 0;
    DrawPushButtonFace(x(), y(), w(), h(), down, (style_ & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    if ((style_ & (BS_ICON | BS_BITMAP)) != 0) {
      if (Fl_Image* image = IconImage(image_, !active_r())) {
        image->draw(x() + (w() - image->w()) / 2 + shift, y() + (h() - image->h()) / 2 + shift);
      }
      // An image button never falls back to its caption, even when there is no image to draw.
      return;
    }
    DrawFittedText(caption_.c_str(), bold_, x() + 3 + shift, y() + 2 + shift, w() - 6, h() - 4,
                   FL_ALIGN_CENTER, true, ControlTextColor(active_r()));
  }

  void DrawMarked() {
    // Clears the whole area first, since mark and caption cover only part of it and an older,
    // longer caption would show through.
    fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
    const bool leftText = (style_ & BS_LEFTTEXT) != 0;
    const int markX = leftText ? x() + w() - kMarkSize : x();
    const int markY = y() + (h() - kMarkSize) / 2;
    if (LookOfButton(style_) == ButtonLook::Radio) {
      DrawRadioMark(markX, markY, check_ == BST_CHECKED, active_r());
    } else {
      DrawCheckMark(markX, markY, check_, active_r());
    }
    // The mark and a gap of 4 pixels take 17 from the width. In a button 100 wide the caption gets
    // 83 pixels, starting at x + 17, or at x with BS_LEFTTEXT, where the mark sits at x + 87.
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

// Shows an icon, a bitmap or text, chosen in draw by the type bits of the style. An icon or bitmap
// static without its picture stays blank instead of showing its text.
class StaticWidget final : public Fl_Widget, public ScreenWidget {
 public:
  StaticWidget(HWND window, const WindowFacts& facts) : Fl_Widget(0, 0, 1, 1), ScreenWidget(window) {
    clear_visible_focus();
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    style_ = facts.style;
    text_ = Utf8FromCodePage(facts.text);
    bold_ = IsBoldFont(facts.font);
    image_ = facts.image;
    // A bitmap's pixels never change under its handle: only a new one is copied.
    if (facts.bitmap != bitmapHandle_) {
      bitmapHandle_ = facts.bitmap;
      bitmap_.Take(facts.bitmap);
    }
    redraw();
  }

  void draw() override {
    fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
    // A sunken cell has a one-pixel edge and keeps a pixel free inside it.
    const int edge = (style_ & SS_SUNKEN) != 0 ? 1 : 0;
    if (edge != 0) {
      fl_draw_box(FL_THIN_DOWN_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
    }
    const int innerX = x() + edge;
    const int innerY = y() + edge;
    const int innerWidth = w() - 2 * edge;
    const int innerHeight = h() - 2 * edge;
    const DWORD type = style_ & SS_TYPEMASK;
    if (type == SS_ICON) {
      if (Fl_Image* image = IconImage(image_, false)) {
        // The picture is drawn unscaled from the top left corner, so the clip keeps a larger one
        // from running over the edge and the neighbouring controls.
        fl_push_clip(innerX, innerY, innerWidth, innerHeight);
        image->draw(innerX, innerY);
        fl_pop_clip();
      }
      return;
    }
    if (type == SS_BITMAP) {
      if (Fl_RGB_Image* image = bitmap_.Image()) {
        fl_push_clip(innerX, innerY, innerWidth, innerHeight);
        image->draw(innerX, innerY);
        fl_pop_clip();
      }
      return;
    }
    const int horizontal = type == SS_CENTER ? FL_ALIGN_CENTER
                           : type == SS_RIGHT ? FL_ALIGN_RIGHT
                                              : FL_ALIGN_LEFT;
    // The edge is taken off twice, once for the line and once for the free pixel: a sunken static
    // 100 wide has 98 inside the line and 96 for text, starting at x + 2. FL_ALIGN_CENTER is 0, so
    // adding FL_ALIGN_TOP keeps the text centred across.
    DrawFittedText(text_.c_str(), bold_, innerX + edge, innerY, innerWidth - 2 * edge, innerHeight,
                   static_cast<Fl_Align>(horizontal | VerticalAlign(innerHeight)),
                   (style_ & SS_NOPREFIX) == 0, ControlTextColor(active_r()));
  }

 private:
  // A one-line static is centred on its line; a taller one starts at the top.
  static int VerticalAlign(int height) {
    // fl_height() measures the font set last, so the font has to be set first. With a line height
    // of 14, a static 27 high is centred (0) and one of 28 starts at the top.
    fl_font(PlainFont(false).face, kScreenFontSize);
    return height < 2 * fl_height() ? 0 : FL_ALIGN_TOP;
  }

  DWORD style_ = 0;
  std::string text_;
  bool bold_ = false;
  HICON image_ = nullptr;
  HBITMAP bitmapHandle_ = nullptr;
  ScreenBitmap bitmap_;
};

// The client edge wins when a window has both styles.
Fl_Boxtype EdgeOf(const WindowFacts& facts) {
  if ((facts.exStyle & WS_EX_CLIENTEDGE) != 0) {
    return FL_DOWN_BOX;
  }
  if ((facts.style & WS_BORDER) != 0) {
    return FL_BORDER_BOX;
  }
  return FL_FLAT_BOX;
}

// Text runs both ways: Show brings the core's text into the field, and Typed offers each change to
// the core, which has the last word.
class EditWidget final : public Fl_Input, public ScreenWidget {
 public:
  EditWidget(HWND window, const WindowFacts& facts) : Fl_Input(0, 0, 1, 1), ScreenWidget(window) {
    when(FL_WHEN_CHANGED);
    callback(Typed, this);
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    box(EdgeOf(facts));
    color(facts.enabled ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR);
    textfont(PlainFont(IsBoldFont(facts.font)).face);
    textsize(kScreenFontSize);
    readonly((facts.style & ES_READONLY) != 0);
    const std::string text = Utf8FromCodePage(facts.text);
    // Setting the value moves the cursor, even for equal text. Comparing first leaves the cursor
    // alone when the core sends back what the operator has just typed in the middle of the field.
    if (text != value()) {
      value(text.c_str());
    }
    redraw();
  }

  int handle(int event) override {
    // Reports focus that came from FLTK, such as by a click. When the core already has this window
    // as its focus there is nothing to tell it.
    if (event == FL_FOCUS && hwnd() != nullptr && GetFocus() != hwnd()) {
      InputFocus(hwnd());
    }
    // KeepsArrowKey is asked only if the field had no use for the event. Answering 1 ends the
    // matter; with 0, FLTK would go on to use an arrow key to move its focus.
    return Fl_Input::handle(event) != 0 || KeepsArrowKey(event) ? 1 : 0;
  }

 private:
  static void Typed(Fl_Widget*, void* data) {
    auto* self = static_cast<EditWidget*>(data);
    if (self->hwnd() == nullptr) {
      return;
    }
    const std::string text = CodePageFromUtf8(self->value());
    WindowFacts facts{};
    // On a refusal the field goes back to the core's text, or the screen would show something the
    // core does not hold. Setting the value from code does not run the callback, so this cannot
    // loop.
    if (!InputTyped(self->hwnd(), text.c_str()) && GetWindowFacts(self->hwnd(), &facts)) {
      self->value(Utf8FromCodePage(facts.text).c_str());
    }
  }
};

// FLTK counts browser lines from 1 and the core counts items from 0, so Show adds one and Chosen
// takes it off again. items_ and selection_ remember what was last shown, to tell real changes
// from repeats.
class ListBoxWidget final : public Fl_Hold_Browser, public ScreenWidget {
 public:
  ListBoxWidget(HWND window, const WindowFacts& facts)
      : Fl_Hold_Browser(0, 0, 1, 1), ScreenWidget(window) {
    // Turns off FLTK's format codes, so an item that begins with @ appears as written.
    format_char(0);
    // Also calls back when the line clicked is already selected; without that, a double click on
    // the current item would go unreported.
    when(FL_WHEN_RELEASE_ALWAYS);
    callback(Chosen, this);
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    box(EdgeOf(facts));
    color(FL_BACKGROUND2_COLOR);
    has_scrollbar((facts.style & WS_VSCROLL) != 0 ? Fl_Browser_::VERTICAL : 0);
    textfont(PlainFont(IsBoldFont(facts.font)).face);
    textsize(kScreenFontSize);
    // Has to come before the selection: refilling the list drops the selected line, and size()
    // must count the new items.
    ShowItems(facts);
    selection_ = facts.selection;
    if (selection_ >= 0 && selection_ < size()) {
      select(selection_ + 1);
    } else {
      deselect();
    }
    redraw();
  }

  int handle(int event) override {
    if (event == FL_FOCUS && hwnd() != nullptr && GetFocus() != hwnd()) {
      InputFocus(hwnd());
    }
    return Fl_Hold_Browser::handle(event) != 0 || KeepsArrowKey(event) ? 1 : 0;
  }

 private:
  void ShowItems(const WindowFacts& facts) {
    std::vector<std::string> items;
    for (int i = 0; i < facts.itemCount; ++i) {
      const char* item = ItemText(hwnd(), i);
      // A missing text becomes an empty line, not a skipped one, so that later lines keep matching
      // their item index.
      items.push_back(Utf8FromCodePage(item != nullptr ? item : ""));
    }
    // Refilling would scroll the list back to its top, so an unchanged list is left alone.
    if (items == items_) {
      return;
    }
    items_ = items;
    clear();
    for (const std::string& item : items_) {
      add(item.c_str());
    }
  }

  static void Chosen(Fl_Widget*, void* data) {
    auto* self = static_cast<ListBoxWidget*>(data);
    const int index = self->value() - 1;
    // FLTK keeps the click count after the clicks, also for keys.
    const bool doubleClick = Fl::event() == FL_RELEASE && Fl::event_clicks() != 0;
    // With no line selected value() is 0 and index -1. A single click on the item already shown as
    // selected is dropped, but a double click on it goes through.
    if (self->hwnd() == nullptr || index < 0 || (index == self->selection_ && !doubleClick)) {
      return;
    }
    WindowFacts facts{};
    if (!InputChoose(self->hwnd(), index, doubleClick) &&
        GetWindowFacts(self->hwnd(), &facts)) {
      // The browser has already moved its highlight, so a refused choice is undone by showing the
      // core's state again.
      self->Show(facts);
    }
  }

  std::vector<std::string> items_;
  int selection_ = -1;
};

// Parts are sunken boxes with a gap between them, as the common controls
// draw them.
class StatusBarWidget final : public Fl_Widget, public ScreenWidget {
 public:
  StatusBarWidget(HWND window, const WindowFacts& facts)
      : Fl_Widget(0, 0, 1, 1), ScreenWidget(window) {
    clear_visible_focus();
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    bold_ = IsBoldFont(facts.font);
    parts_.clear();
    for (int i = 0; i < facts.partCount; ++i) {
      const char* text = StatusPartText(hwnd(), i);
      parts_.push_back({StatusPartRight(hwnd(), i), Utf8FromCodePage(text != nullptr ? text : "")});
    }
    if (parts_.empty()) {
      // A bar without parts shows the window's text in one part over the full width; -1 stands for
      // the right end.
      parts_.push_back({-1, Utf8FromCodePage(facts.text)});
    }
    redraw();
  }

  void draw() override {
    fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
    int left = x();
    for (const Part& part : parts_) {
      // Right edges count from the bar's left side and are cut at its width. In a bar 300 wide,
      // parts ending at 100 and -1 cover 0 to 100 and 102 to 300.
      const int right = part.right < 0 ? x() + w() : std::min(x() + part.right, x() + w());
      // Skips parts too narrow for a box, and those whose right edge lies left of where the
      // previous part ended.
      if (right - left > 2) {
        fl_draw_box(FL_THIN_DOWN_BOX, left, y() + kTopGap, right - left, h() - kTopGap,
                    FL_BACKGROUND_COLOR);
        DrawFittedText(part.text.c_str(), bold_, left + 3, y() + kTopGap + 1, right - left - 6,
                       h() - kTopGap - 2, FL_ALIGN_LEFT, false, FL_FOREGROUND_COLOR);
      }
      left = right + kPartGap;
    }
  }

 private:
  static constexpr int kTopGap = 2;
  static constexpr int kPartGap = 2;

  struct Part {
    int right;
    std::string text;
  };

  bool bold_ = false;
  std::vector<Part> parts_;
};

}  // namespace

ScreenWidget* MakeButtonWidget(HWND window, const WindowFacts& facts) {
  // A new FLTK widget joins the current group by itself. Clearing the group leaves it without a
  // parent, so the caller decides where it goes; the other Make functions here rely on the same
  // step.
  Fl_Group::current(nullptr);
  return new ButtonWidget(window, facts);
}

ScreenWidget* MakeStaticWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new StaticWidget(window, facts);
}

ScreenWidget* MakeEditWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new EditWidget(window, facts);
}

ScreenWidget* MakeListBoxWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new ListBoxWidget(window, facts);
}

ScreenWidget* MakeStatusBarWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new StatusBarWidget(window, facts);
}
