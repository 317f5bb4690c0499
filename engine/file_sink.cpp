/*
 * Opens the data file by name on every call and keeps no handle or other state in between. The
 * sink returns a byte count and an error number; a failed flush before a run state only logs a
 * warning, and its caller is not told.
 */
#include "engine/file_sink.h"

#include <cstring>

#include "platform/files/files.h"
#include "platform/last_error.h"
#include "platform/log/event_log.h"

FileSinkResult FileSink(const char* fileName, bool create, const char* data) {
  const HANDLE file = CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return {0, LastErrorNumber()};
  }
  SetFilePointer(file, 0, nullptr, FILE_END);
  const size_t length = std::strlen(data);
  FileSinkResult result{length, 0};
  if (length > 0) {
    DWORD written = 0;
    if (WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr) == FALSE) {
      // Passes on the count WriteFile gave, so the caller can tell which bytes are still missing.
      result = {written, LastErrorNumber()};
    }
  }
  // A file system may report a write error only at the close (NFS, a
  // quota): the piece then did not reach the file.
  if (CloseHandle(file) == FALSE && result.error == 0) {
    result = {0, LastErrorNumber()};
  }
  return result;
}

bool FlushDataFile(const char* fileName) {
  // The pieces went out through handles already closed; a flush through a new one still covers
  // them, as it acts on the file's buffers. FlushFileBuffers needs write access.
  const HANDLE file = CreateFileA(fileName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool flushed = FlushFileBuffers(file) != FALSE;
  CloseHandle(file);
  return flushed;
}

void FlushDataFileBeforeItsState(int16_t channel, const char* fileName) {
  if (!FlushDataFile(fileName)) {
    LogEvent(LogLevel::kWarning, "run", "channel%d: data file %s not flushed to disk", channel,
             fileName);
  }
}
