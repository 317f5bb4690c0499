// The pieces of a run's data file, each one FileSink call: the header (channel
// line, three fixed lines, the local date), cycle lines, step lines and sample
// rows; a Hold step's line gives its held voltage and its rows the mean
// current since the row before as a fourth field. Every line ends with CR LF;
// the external viewer reads the format byte for byte.
#pragma once

#include <cstdint>

#include "engine/channel_table.h"
#include "engine/number_formats.h"
#include "timebase/calendar.h"

// "Canal N " and the channel number.
SinkText ChannelPiece(int16_t channel);
// The three fixed lines that follow the channel line.
SinkText FixedLinesPiece();
// Year, month and day, one line each.
SinkText DatePiece(CalendarDate date);
// "n= " and the cycle number.
SinkText CycleLine(int32_t cycle);
// The line of a Charge, Discharge or Idle step; empty for any other kind,
// which writes no step line.
SinkText StepLine(StepKind kind, double current);
// "hold" and the held voltage in mV as F7.2.
SinkText HoldLine(double heldVoltage);
// Elapsed seconds as I9, Uc and Uw as F8.2.
SinkText DataRow(int32_t elapsedSeconds, double uc, double uw);
// A Hold step's row: the data row with the current in mA (the mean since the
// row before) as F8.2 after Uw.
SinkText HoldRow(int32_t elapsedSeconds, double uc, double uw, double current);
// What a resume needs of the end of the data file at `path`.
struct DataFileEnd {
  int64_t size;            // bytes; -1 when it is missing or not a file
  bool endsWithLine;       // empty, or its last line has its CR LF
  bool hasRow;             // a whole row within its last 4 KiB
  int64_t lastRowElapsed;  // that row's elapsed seconds
};
DataFileEnd ReadDataFileEnd(const char* path);
