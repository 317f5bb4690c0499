// The system's error codes and the calling thread's last error, as the
// operations that document it leave it. A code set from a failed C library
// call keeps that call's errno beside it, so a message can end with the
// system's own reason.
#pragma once

#include "win32/errors.h"

// Sets the last error from a failed system call's errno: the code it maps to,
// and the errno kept.
void SetLastErrorFromErrno(int error);
// The errno behind the last error; 0 when the code was set without one.
int LastSystemError();
// The errno that the last error stands for, for callers that say why in the
// C library's words: the errno behind it, else the closest one for its code.
int LastErrorNumber();
// The system's reason for the last error: the errno's own text, or a short
// text for a code set without one.
const char* LastErrorReason();
// The same for a code and errno kept from an earlier error.
const char* ErrorReason(DWORD code, int systemError);
