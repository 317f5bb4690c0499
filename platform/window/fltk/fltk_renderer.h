// The screen renderer: every window of the core shown on the X display with
// FLTK 1.3, and the operator's mouse and keyboard turned into the core's input.
#pragma once

// Opens the display named by DISPLAY and installs the screen renderer for
// every window from now on. False, with nothing changed, when the display
// cannot be opened. Call it before the first window is created.
bool UseFltkRenderer();

// What a program that needs the screen calls: installs the screen renderer and
// gives null, or gives the one line that says why there is no screen (no
// DISPLAY, or a display that cannot be opened), with nothing changed.
const char* UseScreenRenderer();
