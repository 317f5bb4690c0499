// The window system's operations and messages as the program uses them, from
// 32-bit Windows: on Windows the system's own (user32, gdi32, comdlg32), on
// Linux the layer's (platform/linux/win32/window.h), which keeps every window
// itself and lets a renderer show them. Below, what the layer adds on both.
#pragma once

#include "win32/window.h"

// From now on the requests to end (SIGTERM, SIGHUP and SIGINT on Linux;
// Ctrl-C, the console's close and the session's end on Windows) end the
// program as if the operator closed its windows, without a question: on
// Linux an open box or dialog closes with answer 0 (never IDOK or IDYES);
// then the request is logged and every top-level window destroyed, whose
// destruction posts the quit as usual. A second request changes nothing.
void QuitOnTerminationSignals();
// The name of the first of those signals caught ("SIGTERM"), or null.
const char* TerminationSignalName();

// Registers a picture compiled into the program under its resource number:
// `width` × `height` pixels, rows from the top, each pixel 0xAARRGGBB (alpha
// 0 is transparent). The pixels are copied.
BOOL RegisterIconResource(WORD id, int width, int height, const DWORD* argbPixels);
