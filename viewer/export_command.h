// plotan without a window: the files read whole, then each export asked for.
#pragma once

#include "viewer/command_line.h"

// The exit status: 0, or 1 with the problem on standard error.
int RunExports(const PlotanCommand& command);
