// Linux: the last error kept per thread, with the errno behind it, and a
// short reason for each code; when there is an errno, strerror gives the
// better reason.
#include "platform/last_error.h"

#include <cstring>

#include "platform/errno_codes.h"

namespace {

struct LastError {
  DWORD code = ERROR_SUCCESS;
  int systemError = 0;
};

thread_local LastError Last;

}  // namespace

DWORD GetLastError() {
  return Last.code;
}

void SetLastError(DWORD code) {
  Last = {code, 0};
}

void SetLastErrorFromErrno(int error) {
  Last = {CodeOfErrno(error), error};
}

int LastSystemError() {
  return Last.systemError;
}

int LastErrorNumber() {
  return Last.systemError != 0 ? Last.systemError : ErrnoOfCode(Last.code);
}

const char* LastErrorReason() {
  return ErrorReason(Last.code, Last.systemError);
}

const char* ErrorReason(DWORD code, int systemError) {
  if (systemError != 0) {
    return std::strerror(systemError);
  }
  if (const char* text = CodeText(code)) {
    return text;
  }
  return "unknown error";
}
