// A run's data file in memory: the header, the cycle and step lines and the
// rows, read whole or a bounded piece at a time from a file that is still
// being written. The format itself is in datafile/data_file_format.h; the
// capacity and energy arithmetic on what is read is in
// datafile/cycle_arithmetic.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class DataStepKind : std::uint8_t { Charge, Discharge, Idle, Hold };

// One row, 16 bytes. Values in hundredths, exactly as the file's two decimals
// give them.
struct DataRow {
  std::int32_t elapsed;  // seconds since the run began
  std::int32_t uc;       // hundredths of a mV
  std::int32_t uw;       // hundredths of a mV
  // Hundredths of a mA: the row's own fourth field where it has one (the
  // measured current of a Hold step), otherwise the set current of its step
  // (0 for Idle, and before the first step line).
  std::int32_t current;
};
static_assert(sizeof(DataRow) == 16, "rows are held compactly");

struct DataStep {
  DataStepKind kind;
  double current;      // mA as the step line gives it; 0 for Idle and Hold
  double heldVoltage;  // mV, a Hold step's; 0 for the other kinds
  int cycle;           // index into `cycles`, -1 before the first cycle line
  std::size_t firstRow;  // index of the step's first row (rows.size() if none yet)
};

struct DataCycle {
  int number;             // as its "n= " line gives it
  std::size_t firstRow;   // index of the cycle's first row
  std::size_t firstStep;  // index of the cycle's first step
};

// What has been read of one file. Steps are numbered within the file from 1:
// step number k is steps[k - 1].
struct DataFileContents {
  bool hasHeader = false;  // the first line was "Canal N " and a number
  int channel = 0;
  int year = 0;
  int month = 0;
  int day = 0;
  std::vector<DataCycle> cycles;
  std::vector<DataStep> steps;
  std::vector<DataRow> rows;
  std::size_t skippedLines = 0;  // lines that are none of the file's pieces
  std::size_t linesRead = 0;     // complete lines parsed
  // Reading state: the bytes taken from the file so far, a last line still
  // waiting for its end, and what tells a replaced file from a grown one.
  std::uint64_t bytesRead = 0;
  std::uint64_t knownSize = 0;  // the file's size when it was last looked at
  std::string unfinishedLine;
  bool overlongLine = false;  // the unfinished line is too long and is dropped
  std::int32_t stepRowCurrent = 0;  // `current` of the rows of the step in force
  std::string leadingBytes;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// Parses `text` as the next bytes of the file: every complete line (ended by
// LF, with or without CR) and, at the end, keeps a last line without its LF
// for the next call. A line longer than any the format has is skipped.
void ParseDataBytes(DataFileContents& contents, std::string_view text);

enum class DataReadResult {
  Unchanged,   // nothing new
  Grown,       // new lines were read
  Reread,      // the file was replaced (shorter, another file, other first bytes):
               // `contents` now holds the new file's start
  Unreadable,  // cannot be opened or read, or is not a regular file
  NotDataFile, // no header and no row in its first kDataFileProbeBytes
  TooLarge,    // its rows would not fit the memory limit
};

struct DataReadLimits {
  std::size_t pieceBytes = 1 << 20;            // at most this many bytes a call
  std::uint64_t memoryBytes = 1ull << 30;      // for the rows of one file
};

// Reads what is new in the file at `path`, at most `limits.pieceBytes` of it:
// only bytes after those read when the file grew, the file again from its
// start when it was replaced. On Unreadable and TooLarge `contents` keeps
// what it held; on these and NotDataFile `problem` gets one line
// ("PATH: why").
DataReadResult ReadDataFileNews(const char* path, DataFileContents& contents,
                                const DataReadLimits& limits, std::string* problem);
// Reads pieces up to the file's end as it was when first looked at: Reread
// when any piece was, else Grown when any piece was, else the first refusal
// or Unchanged.
DataReadResult ReadDataFile(const char* path, DataFileContents& contents,
                            const DataReadLimits& limits, std::string* problem);
// The file held more bytes than were read when it was last looked at.
bool MoreToRead(const DataFileContents& contents);

// Index of the step that row `row` belongs to, -1 before the first step line.
int StepOfRow(const DataFileContents& contents, std::size_t row);
// The cycle number in force at row `row`, 0 before the first cycle line.
int CycleNumberOfRow(const DataFileContents& contents, std::size_t row);
// The step line's word: "charge", "discharge", "idle", "hold".
std::string_view DataStepWord(DataStepKind kind);

inline double Hundredths(std::int32_t value) { return value / 100.0; }
inline constexpr double kSecondsPerHour = 3600.0;
