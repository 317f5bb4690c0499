// The data file's pieces in their fixed widths, and the last whole row of a
// file found from its last 4 KiB alone, so that a resume does not read a long
// run's file from the beginning.
#include "engine/data_file.h"

#include <cstdio>

namespace {

constexpr const char* kFixedLines[] = {"71.0", " 1.00000000000000E+0000",
                                       "-1.00000000000000E+0000"};

// The end of a file that is read for its last row: many rows' worth.
constexpr long kTailBytes = 4096;

constexpr int kStepCurrentWidth = 7;
constexpr int kElapsedWidth = 9;
constexpr int kVoltageWidth = 8;
constexpr int kHeldVoltageWidth = 7;
constexpr int kMeasuredCurrentWidth = 8;

void AppendRowFields(SinkText& row, int32_t elapsedSeconds, double uc, double uw) {
  AppendInteger(row, elapsedSeconds, kElapsedWidth);
  AppendFixed2(row, uc, kVoltageWidth);
  AppendFixed2(row, uw, kVoltageWidth);
}

}  // namespace

SinkText ChannelPiece(int16_t channel) {
  SinkText piece = EmptySinkText();
  AppendWord(piece, "Canal N ");
  AppendPlain(piece, channel);
  AppendLineEnd(piece);
  return piece;
}

SinkText FixedLinesPiece() {
  SinkText piece = EmptySinkText();
  for (const char* line : kFixedLines) {
    AppendWord(piece, line);
    AppendLineEnd(piece);
  }
  return piece;
}

SinkText DatePiece(CalendarDate date) {
  SinkText piece = EmptySinkText();
  for (const int16_t part : {date.year, date.month, date.day}) {
    AppendPlain(piece, part);
    AppendLineEnd(piece);
  }
  return piece;
}

SinkText CycleLine(int32_t cycle) {
  SinkText line = EmptySinkText();
  AppendWord(line, "n= ");
  AppendPlain(line, cycle);
  AppendLineEnd(line);
  return line;
}

SinkText StepLine(StepKind kind, double current) {
  SinkText line = EmptySinkText();
  switch (kind) {
    case StepKind::Charge:
      AppendWord(line, "charge");
      AppendFixed2(line, current, kStepCurrentWidth);
      break;
    case StepKind::Discharge:
      AppendWord(line, "discharge");
      AppendFixed2(line, current, kStepCurrentWidth);
      break;
    case StepKind::Idle:
      AppendWord(line, "idle");
      break;
    default:
      return line;
  }
  AppendLineEnd(line);
  return line;
}

SinkText HoldLine(double heldVoltage) {
  SinkText line = EmptySinkText();
  AppendWord(line, "hold");
  AppendFixed2(line, heldVoltage, kHeldVoltageWidth);
  AppendLineEnd(line);
  return line;
}

SinkText DataRow(int32_t elapsedSeconds, double uc, double uw) {
  SinkText row = EmptySinkText();
  AppendRowFields(row, elapsedSeconds, uc, uw);
  AppendLineEnd(row);
  return row;
}

SinkText HoldRow(int32_t elapsedSeconds, double uc, double uw, double current) {
  SinkText row = EmptySinkText();
  AppendRowFields(row, elapsedSeconds, uc, uw);
  AppendFixed2(row, current, kMeasuredCurrentWidth);
  AppendLineEnd(row);
  return row;
}

namespace {

// A row: the right-aligned elapsed seconds (blanks, then digits up to the
// ninth character), then the two voltages; other lines start with a letter
// or are shorter.
bool ReadRow(const char* line, size_t length, int64_t& elapsedSeconds) {
  if (length < static_cast<size_t>(kElapsedWidth + 2 * kVoltageWidth)) {
    return false;
  }
  size_t digits = 0;
  while (digits < static_cast<size_t>(kElapsedWidth) && line[digits] == ' ') {
    ++digits;
  }
  if (digits == static_cast<size_t>(kElapsedWidth)) {
    return false;
  }
  int64_t value = 0;
  for (; digits < static_cast<size_t>(kElapsedWidth); ++digits) {
    if (line[digits] < '0' || line[digits] > '9') {
      return false;
    }
    value = value * 10 + (line[digits] - '0');
  }
  elapsedSeconds = value;
  return true;
}

}  // namespace

DataFileEnd ReadDataFileEnd(const char* path) {
  DataFileEnd end{-1, false, false, 0};
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return end;
  }
  char tail[kTailBytes];
  size_t length = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long size = std::ftell(file);
    const long from = size > kTailBytes ? size - kTailBytes : 0;
    if (size >= 0 && std::fseek(file, from, SEEK_SET) == 0) {
      end.size = size;
      length = std::fread(tail, 1, sizeof tail, file);
    }
  }
  std::fclose(file);
  end.endsWithLine =
      length == 0 || (length >= 2 && tail[length - 2] == '\r' && tail[length - 1] == '\n');
  // Lines that end with CR LF, from the last one back; a last line without
  // its end is a row cut off and not counted.
  size_t lineEnd = length;
  while (lineEnd >= 2 && !(tail[lineEnd - 2] == '\r' && tail[lineEnd - 1] == '\n')) {
    --lineEnd;
  }
  while (lineEnd >= 2) {
    const size_t textEnd = lineEnd - 2;
    size_t start = textEnd;
    while (start > 0 && tail[start - 1] != '\n') {
      --start;
    }
    if (start == 0 && length == sizeof tail) {
      break;
    }
    if (ReadRow(tail + start, textEnd - start, end.lastRowElapsed)) {
      end.hasRow = true;
      break;
    }
    lineEnd = start;
  }
  return end;
}
