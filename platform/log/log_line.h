// One line of the event log, the same on every system: local date and time
// in ISO form, the level word, the part, the message, one line break.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "platform/log/event_log.h"

inline constexpr size_t kLogLineCapacity = 1024;

// Fills `line` (kLogLineCapacity bytes) and gives its length, the final line
// break included; line breaks inside the message become blanks.
size_t FormatLogLine(char* line, LogLevel level, const char* part, const char* format,
                     va_list arguments);
