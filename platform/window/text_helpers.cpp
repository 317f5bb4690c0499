// Small text helpers of the window core, and its way of failing loudly.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/window_core.h"

int CopyText(const std::string& text, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) {
    return 0;
  }
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

void FailLoudly(const char* what, const char* detail) {
  std::fprintf(stderr, "window layer: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
  std::fflush(stderr);
  std::abort();
}
