// Linux: starting another program (the data viewer) from a command line.
#pragma once

#include "platform/win_types.h"

// Starts a program without any shell: `commandLine` is split at its first
// blank into the program and one argument, the rest of the line with its
// blanks (no blank: no argument). A program name holding a "/" is taken as
// written; any other is looked for beside the running executable, then in the
// PATH folders. A name ending in ".exe" that is not found is looked for again
// without that ending. `show` (an SW_ value) is accepted and ignored.
// Result: one of the codes below. The started program's descriptors are only
// the standard three, and it is never left behind as a zombie.
UINT WinExec(LPCSTR commandLine, UINT show);
