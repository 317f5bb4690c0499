// Windows: what the operator driver's pieces share: the timers the layer
// keeps while the test clock runs, the classes the program registered, the
// modal boxes' answers, and the loud end of a test that would hang.
#pragma once

#include <string>
#include <vector>

#include "platform/window/window.h"

// Runs the earliest due timer the layer keeps as its WM_TIMER would; false
// when none is due.
bool DispatchDueLayerTimer();
void ResetLayerTimers();

// Whether the window's class is one the program registered (RegisterClassExA).
bool IsProgramClassWindow(HWND window);
void UnregisterProgramClasses();

// The idle operator, then one due timer: one pass of a wait for input.
void RunIdlePass();
// Also puts the driver to work: from now on it answers the boxes.
void ResetModalAnswers();

[[noreturn]] void FailLoudly(const char* what, const char* detail);

std::string WindowText(HWND window);
