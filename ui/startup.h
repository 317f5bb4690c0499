// The program's start-up, in the order the subsystems need, and its one
// message loop. Tests run the same pieces the program runs.
#pragma once

// Delay calibration, the bus link without a port, the calendar cache, the
// run engine with its default sinks, the sample filters, the profile
// settings, and no main window yet.
void InitSubsystems();

// Runs until the quit message; gives its code.
int RunMessageLoop();

// RunProgram's result when the shared resources or the class could not be
// made (the warning was shown and no window opened), or when the profile list
// could not be created.
inline constexpr int kStartFailed = -1;

// The whole run: the subsystems, the shared resources and the class, the
// display sinks, the profile list and the message loop, then the class
// unregistered. Gives the loop's quit code, or kStartFailed. The icon
// pictures must have been registered (RegisterProgramIconResources).
int RunProgram();
