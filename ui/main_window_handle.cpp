/*
 * Holds the main window's handle, zero until CreateMainWindow sets it.
 */
#include "ui/main_window_handle.h"

HWND MainWindowHandle = 0;
