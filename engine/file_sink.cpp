#include "engine/file_sink.h"

#include <cstring>

#include "platform/files/files.h"

void FileSink(const char* fileName, bool create, const char* data) {
  const HANDLE file = CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  SetFilePointer(file, 0, nullptr, FILE_END);
  const size_t length = std::strlen(data);
  if (length > 0) {
    DWORD written = 0;
    WriteFile(file, data, static_cast<DWORD>(length), &written, nullptr);
  }
  CloseHandle(file);
}
