#include "engine/data_file.h"

namespace {

constexpr const char* kFixedLines[] = {"71.0", " 1.00000000000000E+0000",
                                       "-1.00000000000000E+0000"};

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
