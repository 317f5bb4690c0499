// Window layouts as data: one row per child control, created in table order.
#pragma once

#include <span>

#include "platform/window/window.h"

struct ControlRow {
  const char* className;
  const char* text;
  int id;  // -1 for controls nobody addresses
  int x;
  int y;
  int width;
  int height;
  DWORD style;         // added to WS_CHILD | WS_VISIBLE
  const HFONT* font;   // the shared font to set, or NULL for the system's
  const HICON* image;  // a shared icon for a SS_ICON static, or NULL
  DWORD exStyle = 0;
};

// Whether a control repaints as soon as its font is set (WM_SETFONT's flag);
// each window keeps one way for all its controls.
enum class FontRedraw { Now, Deferred };

// Creates the control of `row` in `parent`; NULL when that failed.
HWND CreateControlRow(HWND parent, const ControlRow& row, FontRedraw redraw = FontRedraw::Now);

void CreateControlRows(HWND parent, std::span<const ControlRow> rows,
                       FontRedraw redraw = FontRedraw::Now);
