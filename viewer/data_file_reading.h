// Reading a run's data file: the header, the cycle and step lines and the
// sample rows, also from a file that is still being written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DataStepKind { Charge, Discharge, Idle };

struct DataStep {
  DataStepKind kind;
  double current;       // mA; 0 for Idle
  std::size_t firstRow;  // the first row recorded in the step
};

struct DataCycle {
  int number;
  std::size_t firstRow;
};

struct DataRow {
  int32_t elapsed;  // seconds since the run started
  double uc;        // mV
  double uw;        // mV
  int cycle;        // the cycle number in force, 0 before the first cycle line
  int step;         // index into `steps`, -1 before the first step line
};

struct DataFileContents {
  int channel = 0;  // 0 while the header has not been read
  int year = 0;
  int month = 0;
  int day = 0;
  std::vector<DataCycle> cycles;
  std::vector<DataStep> steps;
  std::vector<DataRow> rows;
  int skippedLines = 0;        // lines that are none of the file's pieces
  std::size_t linesRead = 0;   // complete lines parsed
  std::size_t bytesRead = 0;   // the bytes of those lines, terminators included
};

// Parses the complete lines of `text` (each ended by LF, with or without CR)
// into `contents`, continuing where an earlier call stopped; a last line
// without its LF is left for a later call. Returns the bytes consumed.
std::size_t ParseDataLines(DataFileContents& contents, std::string_view text);

enum class DataReadResult { Unchanged, Grown, Reread, Unreadable };

// Brings `contents` up to the file at `path`: only the new bytes when the file
// grew, the whole file again when it became shorter (a new run replaced it).
// On Unreadable `contents` keeps what it held; `problem` says why.
DataReadResult ReadDataFile(const char* path, DataFileContents& contents, std::string* problem);

// The step in words: its kind and, but for Idle, its current with a blank
// between ("charge 500.00", "discharge -250.50").
std::string DataStepText(const DataStep& step);
