// The system's codes for a C library call's errno and back, the same on
// every system.
#pragma once

#include "platform/win_types.h"

// ERROR_GEN_FAILURE for an errno without a closer code.
DWORD CodeOfErrno(int error);
// EIO for a code without a closer errno.
int ErrnoOfCode(DWORD code);
// The layer's short reason for a code it sets itself; null for others.
const char* CodeText(DWORD code);
