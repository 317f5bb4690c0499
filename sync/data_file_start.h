// What a file's first bytes say it is: a data file with its header, the
// beginning of one still being written, or no data file at all.
#pragma once

#include <string_view>

#include "datafile/data_file.h"

enum class HeaderVerdict { Incomplete, NotData, Data };

// The header from the file's first bytes (at most kDataFileProbeBytes): the
// seven lines all as a run writes them with a calendar date, or a beginning
// that may still become them. `header` gets what the lines hold.
HeaderVerdict ExamineDataFileStart(std::string_view start, DataFileContents& header);
