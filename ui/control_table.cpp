/*
 * Turns layout rows into child windows: each control is created visible, then sent its font and
 * icon where the row names them.
 */
#include "ui/control_table.h"

#include "ui/window_record.h"

HWND CreateControlRow(HWND parent, const ControlRow& row, FontRedraw redraw) {
  const HWND control = CreateWindowExA(
      row.exStyle, row.className, row.text, WS_CHILD | WS_VISIBLE | row.style, row.x, row.y,
      row.width, row.height, parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(row.id)),
      ProgramInstance, nullptr);
  // The row points to the variable that holds the font, so a constant table still picks up the
  // handle current at creation.
  if (control != nullptr && row.font != nullptr) {
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(*row.font),
                 redraw == FontRedraw::Now ? TRUE : FALSE);
  }
  if (control != nullptr && row.image != nullptr) {
    SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(*row.image), 0);
  }
  return control;
}

void CreateControlRows(HWND parent, std::span<const ControlRow> rows, FontRedraw redraw) {
  for (const ControlRow& row : rows) {
    CreateControlRow(parent, row, redraw);
  }
}
