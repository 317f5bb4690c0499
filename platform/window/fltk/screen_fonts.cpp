// The DejaVu faces behind the program's fonts on screen, and text drawn in the
// first of a few fonts, each smaller or narrower than the last, in which it
// fits.
#include "platform/window/fltk/screen_fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "platform/window/fltk/x_display.h"
#include "platform/window/renderer.h"

namespace {

// FLTK font slots for the faces; a leading 'B' names the bold face.
constexpr Fl_Font kCondensedFace = FL_FREE_FONT;
constexpr Fl_Font kCondensedBoldFace = FL_FREE_FONT + 1;

constexpr LONG kBoldWeight = 600;

struct FontStep {
  bool condensed;
  Fl_Fontsize size;
};

// Tried in this order until the text fits: the regular face a size smaller
// looks like its neighbours, a condensed one does not, so that comes last.
constexpr FontStep kFittingSteps[] = {
    {false, kScreenFontSize}, {false, 10}, {false, 9}, {true, 9}};

ScreenFont FontOfStep(const FontStep& step, bool bold) {
  if (step.condensed) {
    return {bold ? kCondensedBoldFace : kCondensedFace, step.size};
  }
  return {bold ? FL_HELVETICA_BOLD : FL_HELVETICA, step.size};
}

int MeasuredWidth(const char* utf8, ScreenFont font, bool prefix) {
  fl_font(font.face, font.size);
  const char keptShortcut = fl_draw_shortcut;
  fl_draw_shortcut = prefix ? 1 : 0;
  int width = 0;
  int height = 0;
  fl_measure(utf8, width, height, 0);
  fl_draw_shortcut = keptShortcut;
  return width;
}

ScreenFont FittingFont(const char* utf8, bool bold, int width, bool prefix) {
  ScreenFont font{};
  for (const FontStep& step : kFittingSteps) {
    font = FontOfStep(step, bold);
    if (MeasuredWidth(utf8, font, prefix) <= width) {
      break;
    }
  }
  return font;
}

}  // namespace

void SetUpScreenFonts() {
  FL_NORMAL_SIZE = kScreenFontSize;
  Fl::set_font(FL_HELVETICA, " DejaVu Sans");
  Fl::set_font(FL_HELVETICA_BOLD, "BDejaVu Sans");
  Fl::set_font(kCondensedFace, " DejaVu Sans Condensed");
  Fl::set_font(kCondensedBoldFace, "BDejaVu Sans Condensed");
}

bool IsBoldFont(HFONT font) {
  LOGFONTA facts{};
  return GetFontFacts(font, &facts) && facts.lfWeight >= kBoldWeight;
}

ScreenFont PlainFont(bool bold) { return FontOfStep(kFittingSteps[0], bold); }

void DrawFittedText(const char* utf8, bool bold, int x, int y, int width, int height,
                    Fl_Align align, bool prefix, Fl_Color color) {
  if (*utf8 == 0 || width <= 0 || height <= 0) {
    return;
  }
  const ScreenFont font = FittingFont(utf8, bold, width, prefix);
  const char keptShortcut = fl_draw_shortcut;
  fl_draw_shortcut = prefix ? 1 : 0;
  fl_push_clip(x, y, width, height);
  fl_font(font.face, font.size);
  fl_color(color);
  fl_draw(utf8, x, y, width, height, align, nullptr, 0);
  fl_pop_clip();
  fl_draw_shortcut = keptShortcut;
}
