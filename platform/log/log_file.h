// What the event log asks of the system it runs on: the default place of its
// file, and the one file it writes, kept open by the system's part.
#pragma once

#include <cstddef>
#include <string>

// The default log of `program`; empty where there is none.
std::string DefaultLogPath(const char* program);

// Opens `path` for appending ("-" is standard error), making its folders when
// they are missing; `followLinks` for a path the user gave, which may be a
// link. Nothing is open when it cannot be opened.
void OpenLogFile(const std::string& path, bool followLinks);
void CloseLogFile();
bool LogFileIsOpen();

// One write of the whole line; a file that refuses it is closed, and a line
// that would have to wait is dropped.
void WriteLogFile(const char* line, size_t length);

// Whether the open file is a regular one of at least `bytes` (standard
// error, a pipe or a device is never rotated).
bool LogFileReaches(long long bytes);

// Renames `from` to `to`, replacing it. Null when done or when there is no
// `from`; else the system's reason.
const char* RenameLogFile(const std::string& from, const std::string& to);
