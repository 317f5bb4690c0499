// The classic look of the controls, drawn with FLTK's primitives: raised and
// pressed button faces, radio and check marks, the drop-down arrow.
#pragma once

#include <FL/Enumerations.H>

void DrawPushButtonFace(int x, int y, int width, int height, bool down, bool isDefault);
void DrawRadioMark(int x, int y, bool checked, bool active);
void DrawCheckMark(int x, int y, int check, bool active);
void DrawDropArrowButton(int x, int y, int width, int height, bool active);
// Text colour of a control that is enabled or not.
Fl_Color ControlTextColor(bool active);

// Radio and check marks are this many pixels square.
inline constexpr int kMarkSize = 13;
