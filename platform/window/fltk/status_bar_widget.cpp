// Status bars on screen: each part a sunken box with its text.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/code_page.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

// Parts are sunken boxes with a gap between them, as the common controls
// draw them.
class StatusBarWidget final : public Fl_Widget, public ScreenWidget {
 public:
  // The widget starts as a 1 by 1 placeholder, because Show places it and fills its parts from the
  // facts.
  StatusBarWidget(HWND window, const WindowFacts& facts)
      : Fl_Widget(0, 0, 1, 1), ScreenWidget(window) {
    // Without visible focus FLTK does not give the bar the keyboard on a click or when moving
    // between widgets.
    clear_visible_focus();
    Show(facts);
  }

  Fl_Widget& Widget() override { return *this; }

  // Reads all parts again on each call, so draw works from stored UTF-8 text and does not ask the
  // core.
  void Show(const WindowFacts& facts) override {
    ShowChildBasics(*this, facts);
    bold_ = IsBoldFont(facts.font);
    parts_.clear();
    for (int i = 0; i < facts.partCount; ++i) {
      const char* text = StatusPartText(hwnd(), i);
      parts_.push_back({StatusPartRight(hwnd(), i), Utf8FromCodePage(text != nullptr ? text : "")});
    }
    // A bar without parts shows the window text as one part across its whole width.
    if (parts_.empty()) {
      parts_.push_back({-1, Utf8FromCodePage(facts.text)});
    }
    redraw();
  }

  void draw() override {
    fl_draw_box(FL_FLAT_BOX, x(), y(), w(), h(), FL_BACKGROUND_COLOR);
    int left = x();
    for (const Part& part : parts_) {
      // Edges count from the bar's left side. With a width of 300 and parts ending at 100 and -1,
      // the boxes span 0 to 100 and 102 to 300.
      const int right = part.right < 0 ? x() + w() : std::min(x() + part.right, x() + w());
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

ScreenWidget* MakeStatusBarWidget(HWND window, const WindowFacts& facts) {
  Fl_Group::current(nullptr);
  return new StatusBarWidget(window, facts);
}
