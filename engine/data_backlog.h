// Every piece of a channel's data file goes through here: pieces that could
// not be written (full disk, folder gone or read-only) wait in order in the
// channel's backlog and go out before the next piece as soon as the file takes
// them again, the header first. The operator is told at once, through the
// status sink and the event log, and once more when writing works again. A
// full backlog drops its oldest rows, counted; nothing else is ever dropped.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes each channel's backlog holds, four of each piece's bookkeeping:
// about 42,000 rows, more than 1 MiB of their text.
inline constexpr size_t kBacklogBytes = size_t{1} << 20 | size_t{1} << 18;

// What the status texts of a failing and a recovered file say after
// "channel" and its number; the windows' side tells the notices of them.
inline constexpr char kDataNotWrittenWords[] = ": data not written: ";
inline constexpr char kDataWrittenAgainWords[] = ": data written again";

enum class PieceKind : uint8_t {
  Header,  // the run's first piece, which makes the file anew
  Line,    // the rest of the header, cycle and step lines: never dropped
  Row,     // a sample row
};

// Sets the backlogs' memory aside on the first call (untouched pages cost
// nothing) and empties every backlog.
void InitDataBacklogs();

// Hands `text` to the file sink for `fileName` after whatever the channel's
// backlog still holds, keeping what the file did not take. A Header piece
// begins a new run: pieces still kept of the channel's previous run are given
// up, counted in the log. Allocates nothing.
void WriteDataPiece(int16_t channel, const char* fileName, PieceKind kind, const char* text);

// Bytes the channel's backlog holds now.
size_t DataBacklogBytes(int16_t channel);
// Rows dropped from the channel's backlog since its run began.
int32_t DroppedRows(int16_t channel);
