// The data-file sink that the user interface installs: each piece opens the
// file, appends and closes it again, so any program may read the file between
// two pieces. A piece whose file cannot be opened is lost without a word.
#pragma once

// With `create`, the file is made anew (emptying one of that name); otherwise
// it must exist already and the data go to its end, exactly as they are.
void FileSink(const char* fileName, bool create, const char* data);
