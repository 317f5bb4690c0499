// What "Set" in the program setup window asks about before it puts a program
// in force: entries that are valid but probably a slip, such as a Discharge
// step with a positive current or a limit typed in volts.
#pragma once

#include "platform/window/window.h"

// Lists the slips of every row the window shows in one Yes/No box. True when
// there is none or the operator answers Yes; on No the focus goes to the first
// listed field.
bool ConfirmProgramSlips(HWND window);
