// A channel's backlog is one stretch of the memory set aside at start-up,
// holding pieces in order: a two-byte length, the kind, the text and its
// zero. The pieces still due lie between `start` and `used`; the first may be
// partly in the file already.
#include "engine/data_backlog.h"

#include <cstring>

#include "engine/channel_table.h"
#include "engine/engine_sinks.h"
#include "engine/number_formats.h"
#include "platform/log/event_log.h"
#include "platform/memory/virtual_memory.h"

namespace {

constexpr size_t kPieceHeadBytes = 3;
// Pieces kept back go out together, up to this many bytes a write, so that a
// full backlog takes a few dozen writes rather than one per row.
constexpr size_t kGatherBytes = 16384;

struct Backlog {
  char* bytes;
  size_t start;
  size_t used;
  size_t headWritten;  // bytes of the first piece already in the file
  bool failing;        // the operator was told that writing fails
  int error;           // the system's reason of the last failed write
  int32_t droppedRows;
};

struct Piece {
  PieceKind kind;
  size_t length;
  const char* text;
  size_t size;  // in the backlog, head and zero included
};

NumberedArray<Backlog, kChannelCount> Backlogs;
char* BacklogMemory = nullptr;

Piece PieceAt(const Backlog& backlog, size_t offset) {
  const char* head = backlog.bytes + offset;
  uint16_t length = 0;
  std::memcpy(&length, head, sizeof length);
  return {static_cast<PieceKind>(head[2]), length, head + kPieceHeadBytes,
          kPieceHeadBytes + length + 1};
}

void Empty(Backlog& backlog) {
  backlog.start = 0;
  backlog.used = 0;
  backlog.headWritten = 0;
}

SinkText ChannelWord(int16_t channel) {
  SinkText text = EmptySinkText();
  AppendWord(text, "channel");
  AppendPlain(text, channel);
  return text;
}

void ShowFailure(int16_t channel, const Backlog& backlog) {
  SinkText text = ChannelWord(channel);
  AppendWord(text, kDataNotWrittenWords);
  AppendWord(text, std::strerror(backlog.error));
  if (backlog.droppedRows > 0) {
    AppendWord(text, ", ");
    AppendPlain(text, backlog.droppedRows);
    AppendWord(text, " rows dropped");
  }
  EngineSinks.StatusSink(text.text);
}

void ReportFailure(int16_t channel, Backlog& backlog, const char* fileName, int error) {
  backlog.error = error;
  if (backlog.failing) {
    return;
  }
  backlog.failing = true;
  ShowFailure(channel, backlog);
  LogEvent(LogLevel::kError, "data", "channel%d: data not written to %s: %s", channel, fileName,
           std::strerror(error));
}

void ReportRecovery(int16_t channel, Backlog& backlog, const char* fileName) {
  if (!backlog.failing) {
    return;
  }
  backlog.failing = false;
  SinkText text = ChannelWord(channel);
  AppendWord(text, kDataWrittenAgainWords);
  if (backlog.droppedRows > 0) {
    AppendWord(text, ", ");
    AppendPlain(text, backlog.droppedRows);
    AppendWord(text, " rows dropped");
  }
  EngineSinks.StatusSink(text.text);
  LogEvent(LogLevel::kInfo, "data", "channel%d: data written again to %s, %d rows dropped",
           channel, fileName, backlog.droppedRows);
}

// Takes `written` bytes off the front of the due pieces.
void Consume(Backlog& backlog, size_t written) {
  while (backlog.start < backlog.used) {
    const Piece piece = PieceAt(backlog, backlog.start);
    const size_t remaining = piece.length - backlog.headWritten;
    if (written < remaining) {
      backlog.headWritten += written;
      return;
    }
    written -= remaining;
    backlog.start += piece.size;
    backlog.headWritten = 0;
  }
  Empty(backlog);
}

// Writes the due pieces; false, keeping what the file did not take, when it
// took less.
bool Flush(int16_t channel, Backlog& backlog, const char* fileName) {
  while (backlog.start < backlog.used) {
    char gathered[kGatherBytes + 1];
    size_t length = 0;
    const bool create =
        PieceAt(backlog, backlog.start).kind == PieceKind::Header && backlog.headWritten == 0;
    size_t skip = backlog.headWritten;
    for (size_t offset = backlog.start; offset < backlog.used;) {
      const Piece piece = PieceAt(backlog, offset);
      const size_t part = piece.length - skip;
      if (length > 0 && length + part > kGatherBytes) {
        break;
      }
      std::memcpy(gathered + length, piece.text + skip, part);
      length += part;
      skip = 0;
      offset += piece.size;
    }
    gathered[length] = '\0';
    const FileSinkResult result = EngineSinks.FileSink(fileName, create, gathered);
    Consume(backlog, result.written);
    if (result.written < length) {
      ReportFailure(channel, backlog, fileName, result.error);
      return false;
    }
  }
  ReportRecovery(channel, backlog, fileName);
  return true;
}

// Removes the oldest rows that have not begun to go out, a sixteenth of the
// backlog's worth at a time, so that a full backlog moves its bytes once per
// many rows rather than once per row; false when there is no row.
bool DropOldestRows(int16_t channel, Backlog& backlog) {
  size_t from = backlog.start;
  if (backlog.headWritten > 0) {
    from += PieceAt(backlog, from).size;
  }
  size_t freed = 0;
  int32_t dropped = 0;
  size_t to = from;
  for (size_t offset = from; offset < backlog.used;) {
    const Piece piece = PieceAt(backlog, offset);
    if (piece.kind == PieceKind::Row && freed < kBacklogBytes / 16) {
      freed += piece.size;
      ++dropped;
    } else {
      if (to != offset) {
        std::memmove(backlog.bytes + to, backlog.bytes + offset, piece.size);
      }
      to += piece.size;
    }
    offset += piece.size;
  }
  backlog.used = to;
  if (dropped == 0) {
    return false;
  }
  if (backlog.droppedRows == 0) {
    LogEvent(LogLevel::kWarning, "data",
             "channel%d: backlog of unwritten data full, oldest rows dropped", channel);
  }
  backlog.droppedRows += dropped;
  ShowFailure(channel, backlog);
  return true;
}

// Keeps the piece, its first `written` bytes already in the file when it is
// the only one; a row that finds no room and no older row to give way is
// dropped itself.
void Keep(int16_t channel, Backlog& backlog, PieceKind kind, const char* text, size_t length,
          size_t written) {
  const size_t size = kPieceHeadBytes + length + 1;
  if (backlog.start > 0 && backlog.used + size > kBacklogBytes) {
    std::memmove(backlog.bytes, backlog.bytes + backlog.start, backlog.used - backlog.start);
    backlog.used -= backlog.start;
    backlog.start = 0;
  }
  while (backlog.used + size > kBacklogBytes) {
    if (!DropOldestRows(channel, backlog)) {
      ++backlog.droppedRows;
      ShowFailure(channel, backlog);
      return;
    }
  }
  if (backlog.start == backlog.used) {
    backlog.headWritten = written;
  }
  char* head = backlog.bytes + backlog.used;
  const auto length16 = static_cast<uint16_t>(length);
  std::memcpy(head, &length16, sizeof length16);
  head[2] = static_cast<char>(kind);
  std::memcpy(head + kPieceHeadBytes, text, length);
  head[kPieceHeadBytes + length] = '\0';
  backlog.used += size;
}

void GiveUpPreviousRun(int16_t channel, Backlog& backlog) {
  int pieces = 0;
  for (size_t offset = backlog.start; offset < backlog.used;
       offset += PieceAt(backlog, offset).size) {
    ++pieces;
  }
  if (pieces > 0) {
    LogEvent(LogLevel::kWarning, "data",
             "channel%d: %d pieces of the previous run never written, %d rows dropped", channel,
             pieces, backlog.droppedRows);
  }
  Empty(backlog);
  backlog.failing = false;
  backlog.droppedRows = 0;
}

}  // namespace

void InitDataBacklogs() {
  if (BacklogMemory == nullptr) {
    BacklogMemory = static_cast<char*>(
        VirtualAlloc(nullptr, kBacklogBytes * kChannelCount, MEM_RESERVE | MEM_COMMIT,
                     PAGE_READWRITE));
  }
  for (int channel = 1; channel <= kChannelCount; ++channel) {
    Backlogs[channel] = {};
    if (BacklogMemory != nullptr) {
      Backlogs[channel].bytes = BacklogMemory + kBacklogBytes * static_cast<size_t>(channel - 1);
    }
  }
}

void WriteDataPiece(int16_t channel, const char* fileName, PieceKind kind, const char* text) {
  Backlog& backlog = Backlogs[channel];
  if (kind == PieceKind::Header) {
    GiveUpPreviousRun(channel, backlog);
  }
  const size_t length = std::strlen(text);
  if (backlog.start != backlog.used && !Flush(channel, backlog, fileName)) {
    Keep(channel, backlog, kind, text, length, 0);
    return;
  }
  const FileSinkResult result = EngineSinks.FileSink(fileName, kind == PieceKind::Header, text);
  if (result.written >= length) {
    ReportRecovery(channel, backlog, fileName);
    return;
  }
  if (backlog.bytes != nullptr) {
    Keep(channel, backlog, kind, text, length, result.written);
  }
  ReportFailure(channel, backlog, fileName, result.error);
}

size_t DataBacklogBytes(int16_t channel) {
  const Backlog& backlog = Backlogs[channel];
  return backlog.used - backlog.start;
}

int32_t DroppedRows(int16_t channel) { return Backlogs[channel].droppedRows; }
