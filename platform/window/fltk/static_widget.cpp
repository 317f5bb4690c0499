// Static controls on screen: text cells, sunken frames, icons and bitmaps.
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

#include "platform/text/code_page.h"
#include "platform/window/fltk/bitmap_image.h"
#include "platform/window/fltk/control_look.h"
#include "platform/window/fltk/icon_images.h"
#include "platform/window/fltk/screen_fonts.h"
#include "platform/window/fltk/screen_widget.h"

namespace {

// Show copies what the control needs from the core's facts, and draw works from those copies, so a
// change appears only after another Show.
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
    // Only the handle is kept. Each draw looks the image up again through IconImage, which notices
    // a changed picture.
    image_ = facts.image;
    // A bitmap's pixels never change under its handle: only a new one is copied.
    if (facts.bitmap != bitmapHandle_) {
      bitmapHandle_ = facts.bitmap;
      bitmap_.Take(facts.bitmap);
    }
    redraw();
  }

  void draw() override {
    // The background is painted first, so old content disappears even when there is no image or
    // text to draw.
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
        fl_push_clip(innerX, innerY, innerWidth, innerHeight);
        image->draw(innerX, innerY);
        fl_pop_clip();
      }
      // Image controls end here whether or not an image was found, so their text is never drawn.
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
    // FL_ALIGN_CENTER is 0, so combining it with the vertical flag leaves the text centred across.
    const int horizontal = type == SS_CENTER ? FL_ALIGN_CENTER
                           : type == SS_RIGHT ? FL_ALIGN_RIGHT
                                              : FL_ALIGN_LEFT;
    // The edge is taken off a second time, across only: a sunken cell 100 wide has 98 inside it
    // and gives the text 96, starting two pixels in.
    DrawFittedText(text_.c_str(), bold_, innerX + edge, innerY, innerWidth - 2 * edge, innerHeight,
                   static_cast<Fl_Align>(horizontal | VerticalAlign(innerHeight)),
                   (style_ & SS_NOPREFIX) == 0, ControlTextColor(active_r()));
  }

 private:
  // A one-line static is centred on its line; a taller one starts at the top.
  static int VerticalAlign(int height) {
    // fl_height() reports on the current font, so the font is set first. With a line height of 13,
    // a control 25 high is centred and one 26 high starts at the top.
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

}  // namespace

ScreenWidget* MakeStaticWidget(HWND window, const WindowFacts& facts) {
  // Keeps a group that is still open from adopting the new widget as its child.
  Fl_Group::current(nullptr);
  return new StaticWidget(window, facts);
}
