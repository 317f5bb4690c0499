/*
 * Creates or empties the file, writes all bytes at once and succeeds only if both write and close
 * do.
 */
#include "viewer/file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WriteWholeFile(const char* path, const void* data, std::size_t size, std::string* problem) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(data, 1, size, file) == size;
  // Closing flushes buffered bytes, so a full disk may show only here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    *problem = std::string(path) + ": the file could not be written whole";
    return false;
  }
  return true;
}
