// The cell at Start!: after the save dialog, a small window over the main
// window asks for the cell's id, nominal capacity, mass and a note, each
// optional, for the run's record. The fields hold the channel's last answers
// but the id; the id has the focus. Enter (or "Start") starts the run with
// the answers, Escape (or "Without", or the close box) starts it without
// them. The main window stays disabled while it is open.
#pragma once

#include <cstdint>

#include "datafile/run_record.h"
#include "platform/window/window.h"

inline constexpr int kCellIdFieldId = 301;
inline constexpr int kCellNominalFieldId = 302;
inline constexpr int kCellMassFieldId = 303;
inline constexpr int kCellNoteFieldId = 304;
inline constexpr int kCellStartButtonId = 305;
inline constexpr int kCellWithoutButtonId = 306;

inline constexpr char kCellCaptionSuffix[] = " - Cell - Telvorant";
inline constexpr char kCellInvalidText[] =
    "Nominal capacity and mass are numbers above 0, or left empty";

// Told once the operator answered: `cell` is empty when the run starts
// without the answers.
using CellAnsweredProc = void (*)(HWND owner, int16_t channel, const RunCell& cell);

// Opens the window for `channel` over `owner` (titled "channel" + n + the
// suffix above); NULL when it could not be made.
HWND OpenCellWindow(HWND owner, int16_t channel, CellAnsweredProc answered);

// Forgets every channel's last answers, as at the program's start.
void ResetCellAnswers();

LRESULT CellWindowHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
