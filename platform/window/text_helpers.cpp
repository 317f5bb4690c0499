// Small text helpers of the window core, and its way of failing loudly.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/window_core.h"

namespace {

unsigned char Folded(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

int CopyText(const std::string& text, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) {
    return 0;
  }
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

int CompareWithoutCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (Folded(a[i]) != Folded(b[i])) {
      return Folded(a[i]) < Folded(b[i]) ? -1 : 1;
    }
  }
  if (i == a.size()) {
    return b[i] == '\0' ? 0 : -1;
  }
  return 1;
}

void FailLoudly(const char* what, const char* detail) {
  std::fprintf(stderr, "window layer: %s%s%s\n", what, detail[0] != '\0' ? ": " : "", detail);
  std::fflush(stderr);
  std::abort();
}
