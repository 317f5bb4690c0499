// The event log: one line per event that an operator or a lab's IT may ask
// about later (start-up, port opens, link changes, runs, data-file failures,
// the settings store moved aside, exit). Writing it never blocks or fails
// the caller: a log that cannot be written is skipped.
#pragma once

#include <string>

#include "platform/win_types.h"

enum class LogLevel { kInfo, kWarning, kError };

// Where the log goes from now on: a file, "-" for standard error, or nullptr
// for the default `$XDG_STATE_HOME/telvorant/<program>.log` (XDG_STATE_HOME
// defaulting to ~/.local/state; without a home either, a folder
// `telvorant-<uid>` of the user's own in $TMPDIR or /tmp, and no log when
// that folder is a link, someone else's or open to others). The default
// file is never opened through a link. Until this is called the log goes
// to the default of program "telvorant".
void SetEventLogPath(const char* path, const char* program = "telvorant");

// The file the log writes to now ("-" for standard error, empty for none).
std::string EventLogPath();

// One line: local date and time in ISO form, the level word, `part`, then the
// printf-style message. Line breaks in the message become blanks, so an event
// is never several lines. The file is rotated at 1 MiB, keeping three old
// files (.1 newest); where a rename fails, the rotation stops for the run
// with a line saying why. Allocates nothing.
void LogEvent(LogLevel level, const char* part, const char* format, ...)
    TELVORANT_PRINTF(3, 4);
