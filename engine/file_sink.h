// The data-file sink that the user interface installs: each piece opens the
// file, appends and closes it again, so any program may read the file between
// two pieces. What did not reach the file is said in the result; keeping it
// for later is the backlog's work (engine/data_backlog.h).
#pragma once

#include <cstdint>

#include "engine/engine_sinks.h"

// With `create`, the file is made anew (emptying one of that name); otherwise
// it must exist already and the data go to its end, exactly as they are.
FileSinkResult FileSink(const char* fileName, bool create, const char* data);

// Makes the pieces written so far reach the disk; false when the file cannot
// be opened or the system could not.
bool FlushDataFile(const char* fileName);
// The same before a channel's run state is kept, so that a power cut never
// leaves a state ahead of its file; a failure is said in the log. Called
// where the channel's record lives: the file's pieces are written there.
void FlushDataFileBeforeItsState(int16_t channel, const char* fileName);
