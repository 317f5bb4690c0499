/*
 * Draws the faces and marks of the classic controls at the position the caller gives, keeping no
 * state between calls. The mark and arrow functions paint a box first and then the dot, tick or
 * triangle over it. Their mark colours for a disabled control come from ControlTextColor, which
 * the widgets also use for captions.
 */
#include "platform/window/fltk/control_look.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "platform/window/window.h"

void DrawPushButtonFace(int x, int y, int width, int height, bool down, bool isDefault) {
  if (isDefault) {
    fl_color(FL_BLACK);
    fl_rect(x, y, width, height);
    // Shrinks the face so that it does not cover the black frame: a 75 by 23 button keeps a 73 by
    // 21 face.
    x += 1;
    y += 1;
    width -= 2;
    height -= 2;
  }
  fl_draw_box(down ? FL_DOWN_BOX : FL_UP_BOX, x, y, width, height, FL_BACKGROUND_COLOR);
}

void DrawRadioMark(int x, int y, bool checked, bool active) {
  fl_draw_box(FL_ROUND_DOWN_BOX, x, y, kMarkSize, kMarkSize,
              active ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR);
  if (checked) {
    fl_color(ControlTextColor(active));
    fl_pie(x + 4, y + 4, kMarkSize - 8, kMarkSize - 8, 0, 360);
  }
}

void DrawCheckMark(int x, int y, int check, bool active) {
  fl_draw_box(FL_DOWN_BOX, x, y, kMarkSize, kMarkSize,
              active && check != BST_INDETERMINATE ? FL_BACKGROUND2_COLOR : FL_BACKGROUND_COLOR);
  if (check == BST_UNCHECKED) {
    return;
  }
  fl_color(check == BST_INDETERMINATE ? FL_DARK3 : ControlTextColor(active));
  fl_line_style(FL_SOLID, 2);
  fl_line(x + 3, y + 6, x + 5, y + 9, x + 10, y + 3);
  // The line style outlives this call, so later lines would stay two pixels thick without the
  // reset.
  fl_line_style(0);
}

void DrawDropArrowButton(int x, int y, int width, int height, bool active) {
  fl_draw_box(FL_UP_BOX, x, y, width, height, FL_BACKGROUND_COLOR);
  const int centerX = x + width / 2;
  const int centerY = y + height / 2;
  fl_color(ControlTextColor(active));
  fl_polygon(centerX - 3, centerY - 1, centerX + 3, centerY - 1, centerX, centerY + 2);
}

Fl_Color ControlTextColor(bool active) {
  return active ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR);
}
