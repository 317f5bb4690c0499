// The faces that stand in for the program's fonts on screen: DejaVu Sans at
// 11 pixels for the default GUI font and its bold face for heavier weights.
// The program's layouts were made for a narrower font, so a text that does not
// fit its control is drawn a size or two smaller in the same face, then in the
// condensed face of the family, before it is clipped.
#pragma once

#include <FL/Enumerations.H>

#include "platform/window/window.h"

struct ScreenFont {
  Fl_Font face;
  Fl_Fontsize size;
};

inline constexpr Fl_Fontsize kScreenFontSize = 11;

// Names the faces; runs once, before the first widget is made.
void SetUpScreenFonts();
// A weight of 600 or more is shown bold; NULL is the system font.
bool IsBoldFont(HFONT font);
ScreenFont PlainFont(bool bold);
// Draws `utf8` on one line in the first font in which it fits the width (the
// smallest when none does), clipped to the rectangle. With `prefix`, '&'
// marks the next character, as in Windows captions.
void DrawFittedText(const char* utf8, bool bold, int x, int y, int width, int height,
                    Fl_Align align, bool prefix, Fl_Color color);
