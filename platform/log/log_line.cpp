#include "platform/log/log_line.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/clock/system_clock.h"

namespace {

const char* LevelWord(LogLevel level) {
  switch (level) {
    case LogLevel::kWarning: return "warning";
    case LogLevel::kError: return "error";
    case LogLevel::kInfo: break;
  }
  return "info";
}

size_t FormatTimeAndLevel(char* line, LogLevel level, const char* part) {
  tm local{};
  LocalFields(std::time(nullptr), local);
  const size_t length = std::strftime(line, kLogLineCapacity, "%Y-%m-%dT%H:%M:%S", &local);
  const int more = std::snprintf(line + length, kLogLineCapacity - length, " %s %s: ",
                                 LevelWord(level), part);
  return length + static_cast<size_t>(more > 0 ? more : 0);
}

}  // namespace

size_t FormatLogLine(char* line, LogLevel level, const char* part, const char* format,
                     va_list arguments) {
  size_t length = std::min(FormatTimeAndLevel(line, level, part), kLogLineCapacity - 2);
  const int written = std::vsnprintf(line + length, kLogLineCapacity - 1 - length, format,
                                     arguments);
  if (written > 0) length = std::min(length + static_cast<size_t>(written), kLogLineCapacity - 2);
  for (size_t index = 0; index < length; ++index) {
    if (line[index] == '\n' || line[index] == '\r') line[index] = ' ';
  }
  line[length++] = '\n';
  return length;
}
