// Windows: the system keeps the last error; the layer keeps beside it the
// errno of a failed C runtime call that set it. A code's reason is the
// layer's own short text where it has one, as on Linux, else the system's
// message.
#include "platform/last_error.h"

#include <cstring>

#include "platform/errno_codes.h"

namespace {

struct KeptErrno {
  DWORD code = ERROR_SUCCESS;
  int systemError = 0;
};

constexpr DWORD kReasonCapacity = 256;

thread_local KeptErrno Kept;
thread_local char reasonText[kReasonCapacity];

// The thread's own values are reached through TlsGetValue, which clears the
// last error; it is put back.
KeptErrno ReadKept() {
  const DWORD code = GetLastError();
  const KeptErrno kept = Kept;
  SetLastError(code);
  return kept;
}

}  // namespace

void SetLastErrorFromErrno(int error) {
  const DWORD code = CodeOfErrno(error);
  Kept = {code, error};
  SetLastError(code);
}

// The errno counts only while the code it set is still the last error.
int LastSystemError() {
  const KeptErrno kept = ReadKept();
  return GetLastError() == kept.code ? kept.systemError : 0;
}

int LastErrorNumber() {
  const int kept = LastSystemError();
  return kept != 0 ? kept : ErrnoOfCode(GetLastError());
}

const char* LastErrorReason() {
  return ErrorReason(GetLastError(), LastSystemError());
}

const char* ErrorReason(DWORD code, int systemError) {
  if (systemError != 0) {
    return std::strerror(systemError);
  }
  if (const char* text = CodeText(code)) {
    return text;
  }
  const DWORD lastError = GetLastError();
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                     MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), reasonText, kReasonCapacity,
                     nullptr);
  SetLastError(lastError);
  if (length == 0) {
    return "unknown error";
  }
  // The system's messages end in a full stop and a line break.
  size_t end = length;
  while (end > 0 && (reasonText[end - 1] == '\n' || reasonText[end - 1] == '\r' ||
                     reasonText[end - 1] == '.' || reasonText[end - 1] == ' ')) {
    --end;
  }
  reasonText[end] = '\0';
  return reasonText;
}
