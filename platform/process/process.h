// Starting another program (the data viewer) from a command line.
#pragma once

#include "system/programs.h"  // kViewerBuilt
#include "win32/process.h"

// WinExec's results; 31 and below are failures.
inline constexpr UINT kExecOutOfResources = 0;
inline constexpr UINT kExecFileNotFound = 2;
inline constexpr UINT kExecPathNotFound = 3;
inline constexpr UINT kExecBadFormat = 11;  // not a program that can run
inline constexpr UINT kExecStarted = 33;
