// Files other programs read while they change (a run's record, an export's
// metadata): replaced whole, so a reader finds the old text or the new one,
// never a part.
#pragma once

#include <string>
#include <string_view>

// Writes `text` into a hidden temporary in the same folder, flushes it,
// renames it over `path` and flushes the folder. False with errno set when
// any of that failed; `path` then holds what it held before.
bool ReplaceFileWhole(const std::string& path, std::string_view text);

// The whole of the file at `path`; false with errno set when it cannot be
// read.
bool ReadFileWhole(const std::string& path, std::string& text);
