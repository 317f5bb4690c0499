// Window layouts as data: one row per child control, created in table order.
#pragma once

#include <cstddef>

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
};

// Creates the control of `row` in `parent`; NULL when that failed.
HWND CreateControlRow(HWND parent, const ControlRow& row);

template <std::size_t Count>
void CreateControlRows(HWND parent, const ControlRow (&rows)[Count]) {
  for (const ControlRow& row : rows) {
    CreateControlRow(parent, row);
  }
}
