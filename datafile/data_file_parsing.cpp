// Parsing the data file's lines into the records of datafile/data_file.h: the
// header, cycle and step lines, and rows of three or four fields that may
// touch. Rows are the bulk of every file, so their fields are read digit by
// digit into hundredths without a general number parser.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "datafile/data_file.h"
#include "datafile/data_file_format.h"

namespace {

// Longer than any line the format has; a longer one is not a data-file line.
constexpr std::size_t kLongestLine = 4096;
constexpr std::int64_t kLargestHundredths = std::numeric_limits<std::int32_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') {
    ++at;
  }
  return at;
}

// Where an optional '-' and the digits after it end; `at` itself when there
// are no digits.
std::size_t SignedDigitsEnd(std::string_view line, std::size_t at) {
  std::size_t end = at < line.size() && line[at] == '-' ? at + 1 : at;
  const std::size_t digits = end;
  while (end < line.size() && IsDigit(line[end])) {
    ++end;
  }
  return end == digits ? at : end;
}

// Digits only, no sign, no blanks, as the file writes plain integers.
bool ReadPlainInteger(std::string_view text, int& value) {
  const char* const end = text.data() + text.size();
  if (text.empty() || !IsDigit(text[0])) {
    return false;
  }
  const std::from_chars_result result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// One Fw.2 field from `at`: blanks, an optional '-', digits, '.', exactly two
// digits, as hundredths that fit 32 bits. The two decimals end the field, so
// fields that fill their width and touch the one before still come apart.
bool ReadFixedHundredths(std::string_view line, std::size_t& at, std::int32_t& value) {
  std::size_t i = SkipBlanks(line, at);
  const bool negative = i < line.size() && line[i] == '-';
  i += negative ? 1 : 0;
  const std::size_t digits = i;
  std::int64_t number = 0;
  while (i < line.size() && IsDigit(line[i])) {
    number = number * 10 + (line[i] - '0');
    if (number > kLargestHundredths) {
      return false;
    }
    ++i;
  }
  if (i == digits || i + 3 > line.size() || line[i] != '.' || !IsDigit(line[i + 1]) ||
      !IsDigit(line[i + 2])) {
    return false;
  }
  number = number * 100 + (line[i + 1] - '0') * 10 + (line[i + 2] - '0');
  if (number > kLargestHundredths) {
    return false;
  }
  value = static_cast<std::int32_t>(negative ? -number : number);
  at = i + 3;
  return true;
}

// All of `text` one Fw.2 number, of any size (step lines).
bool ReadOnlyFixedNumber(std::string_view text, double& value) {
  const std::size_t start = SkipBlanks(text, 0);
  const std::size_t point = SignedDigitsEnd(text, start);
  if (point == start || point + 3 != text.size() || text[point] != '.' ||
      !IsDigit(text[point + 1]) || !IsDigit(text[point + 2])) {
    return false;
  }
  return std::from_chars(text.data() + start, text.data() + text.size(), value).ec == std::errc();
}

// The I9 field is nine characters unless its number needs more; a longer one
// shows where it ends only where the next field starts with a blank or a '-'.
std::size_t ElapsedFieldEnd(std::string_view line) {
  const std::size_t end = SignedDigitsEnd(line, SkipBlanks(line, 0));
  return end > kElapsedWidth && end < line.size() && line[end] != '.'
             ? end
             : static_cast<std::size_t>(kElapsedWidth);
}

bool ReadElapsed(std::string_view field, std::int32_t& value) {
  const std::size_t start = SkipBlanks(field, 0);
  const char* const end = field.data() + field.size();
  const std::from_chars_result result = std::from_chars(field.data() + start, end, value);
  return start < field.size() && result.ec == std::errc() && result.ptr == end;
}

std::int32_t RowCurrentOf(double milliamps) {
  const double hundredths = std::round(milliamps * 100.0);
  return static_cast<std::int32_t>(std::clamp(hundredths, -static_cast<double>(kLargestHundredths),
                                              static_cast<double>(kLargestHundredths)));
}

bool ReadHeaderLine(DataFileContents& contents, std::string_view line) {
  const std::size_t index = contents.linesRead;
  if (index <= 3) {
    return line == kFixedHeaderLines[index - 1];
  }
  int* const dateParts[3] = {&contents.year, &contents.month, &contents.day};
  return ReadPlainInteger(line, *dateParts[index - 4]);
}

bool ReadChannelLine(DataFileContents& contents, std::string_view line) {
  contents.hasHeader = line.substr(0, kChannelLead.size()) == kChannelLead &&
                       ReadPlainInteger(line.substr(kChannelLead.size()), contents.channel);
  return contents.hasHeader;
}

void AddStep(DataFileContents& contents, DataStepKind kind, double current, double held) {
  contents.steps.push_back(DataStep{kind, current, held,
                                    static_cast<int>(contents.cycles.size()) - 1,
                                    contents.rows.size()});
  contents.stepRowCurrent = RowCurrentOf(current);
}

bool ReadStepLine(DataFileContents& contents, std::string_view line) {
  if (line == kIdleWord) {
    AddStep(contents, DataStepKind::Idle, 0.0, 0.0);
    return true;
  }
  constexpr struct {
    std::string_view word;
    DataStepKind kind;
  } kNumberedSteps[] = {{kDischargeWord, DataStepKind::Discharge},
                        {kChargeWord, DataStepKind::Charge},
                        {kHoldWord, DataStepKind::Hold}};
  for (const auto& step : kNumberedSteps) {
    double number = 0.0;
    if (line.substr(0, step.word.size()) == step.word &&
        ReadOnlyFixedNumber(line.substr(step.word.size()), number)) {
      const bool hold = step.kind == DataStepKind::Hold;
      AddStep(contents, step.kind, hold ? 0.0 : number, hold ? number : 0.0);
      return true;
    }
  }
  return false;
}

bool ReadCycleLine(DataFileContents& contents, std::string_view line) {
  int number = 0;
  if (line.substr(0, kCycleLead.size()) != kCycleLead ||
      !ReadPlainInteger(line.substr(kCycleLead.size()), number)) {
    return false;
  }
  contents.cycles.push_back(DataCycle{number, contents.rows.size(), contents.steps.size()});
  return true;
}

// One field of `Width` characters exactly: blanks, an optional '-', digits
// and, with `Decimals`, a point and two digits at its end.
template <int Width, bool Decimals>
bool ReadFullWidthField(const char* field, std::int32_t& value) {
  constexpr int kDigitsEnd = Decimals ? Width - 3 : Width;
  if (Decimals && field[kDigitsEnd] != '.') {
    return false;
  }
  int at = 0;
  while (at < kDigitsEnd && field[at] == ' ') {
    ++at;
  }
  const bool negative = at < kDigitsEnd && field[at] == '-';
  at += negative ? 1 : 0;
  if (at == kDigitsEnd) {
    return false;
  }
  std::int64_t number = 0;
  for (; at < kDigitsEnd; ++at) {
    const unsigned digit = static_cast<unsigned char>(field[at]) - '0';
    if (digit > 9) {
      return false;
    }
    number = number * 10 + digit;
  }
  if (Decimals) {
    const unsigned tens = static_cast<unsigned char>(field[Width - 2]) - '0';
    const unsigned ones = static_cast<unsigned char>(field[Width - 1]) - '0';
    if (tens > 9 || ones > 9) {
      return false;
    }
    number = number * 100 + tens * 10 + ones;
  }
  value = static_cast<std::int32_t>(negative ? -number : number);
  return true;
}

constexpr std::size_t kThreeFieldRow = kElapsedWidth + 2 * kVoltageWidth;
constexpr std::size_t kFourFieldRow = kThreeFieldRow + kMeasuredCurrentWidth;

// The row as the writer makes nearly all of them, every field in its width;
// false sends the line the general way, which reads such a row the same.
bool ReadFullWidthRow(std::string_view line, DataRow& row) {
  if (line.size() != kThreeFieldRow && line.size() != kFourFieldRow) {
    return false;
  }
  const char* const text = line.data();
  return ReadFullWidthField<kElapsedWidth, false>(text, row.elapsed) &&
         ReadFullWidthField<kVoltageWidth, true>(text + kElapsedWidth, row.uc) &&
         ReadFullWidthField<kVoltageWidth, true>(text + kElapsedWidth + kVoltageWidth, row.uw) &&
         (line.size() == kThreeFieldRow ||
          ReadFullWidthField<kMeasuredCurrentWidth, true>(text + kThreeFieldRow, row.current));
}

bool ReadRow(DataFileContents& contents, std::string_view line) {
  DataRow row{0, 0, 0, contents.stepRowCurrent};
  if (ReadFullWidthRow(line, row)) {
    contents.rows.push_back(row);
    return true;
  }
  row.current = contents.stepRowCurrent;
  std::size_t at = ElapsedFieldEnd(line);
  if (line.size() <= at || !ReadElapsed(line.substr(0, at), row.elapsed) ||
      !ReadFixedHundredths(line, at, row.uc) || !ReadFixedHundredths(line, at, row.uw)) {
    return false;
  }
  if (at != line.size() && (!ReadFixedHundredths(line, at, row.current) || at != line.size())) {
    return false;
  }
  contents.rows.push_back(row);
  return true;
}

bool ReadBodyLine(DataFileContents& contents, std::string_view line) {
  if (line.empty()) {
    return false;
  }
  if (IsDigit(line[0]) || line[0] == ' ' || line[0] == '-') {
    return ReadRow(contents, line);
  }
  return ReadCycleLine(contents, line) || ReadStepLine(contents, line);
}

void ReadLine(DataFileContents& contents, std::string_view line) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  // The bulk of every file: a full-width row after the header.
  DataRow row{0, 0, 0, contents.stepRowCurrent};
  if (contents.linesRead >= kHeaderLines && ReadFullWidthRow(line, row)) {
    contents.rows.push_back(row);
    ++contents.linesRead;
    return;
  }
  bool known = false;
  if (contents.linesRead == 0) {
    known = ReadChannelLine(contents, line) || ReadBodyLine(contents, line);
  } else if (contents.hasHeader && contents.linesRead < kHeaderLines) {
    known = ReadHeaderLine(contents, line);
  } else {
    known = ReadBodyLine(contents, line);
  }
  contents.skippedLines += known ? 0 : 1;
  ++contents.linesRead;
}

// The end of an unfinished line arrived: the line whole, or skipped when it
// grew too long to be one of the file's.
void FinishUnfinishedLine(DataFileContents& contents, std::string_view rest) {
  if (contents.overlongLine) {
    ++contents.skippedLines;
    ++contents.linesRead;
  } else {
    contents.unfinishedLine.append(rest);
    ReadLine(contents, contents.unfinishedLine);
  }
  contents.unfinishedLine.clear();
  contents.overlongLine = false;
}

void KeepUnfinishedLine(DataFileContents& contents, std::string_view tail) {
  if (contents.overlongLine) {
    return;
  }
  if (contents.unfinishedLine.size() + tail.size() > kLongestLine) {
    contents.overlongLine = true;
    contents.unfinishedLine.clear();
    return;
  }
  contents.unfinishedLine.append(tail);
}

}  // namespace

void ParseDataBytes(DataFileContents& contents, std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  if (!contents.unfinishedLine.empty() || contents.overlongLine) {
    const char* const lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
    if (lineEnd == nullptr) {
      KeepUnfinishedLine(contents, text);
      return;
    }
    FinishUnfinishedLine(contents, std::string_view(at, lineEnd - at));
    at = lineEnd + 1;
  }
  while (at < end) {
    // A full-width row with its CR LF needs no search for its end.
    constexpr std::size_t kRowLine = kThreeFieldRow + 2;
    if (contents.linesRead >= kHeaderLines && static_cast<std::size_t>(end - at) >= kRowLine &&
        at[kThreeFieldRow] == '\r' && at[kThreeFieldRow + 1] == '\n') {
      DataRow row{0, 0, 0, contents.stepRowCurrent};
      if (ReadFullWidthRow(std::string_view(at, kThreeFieldRow), row)) {
        contents.rows.push_back(row);
        ++contents.linesRead;
        at += kRowLine;
        continue;
      }
    }
    const char* const lineEnd = static_cast<const char*>(std::memchr(at, '\n', end - at));
    if (lineEnd == nullptr) {
      KeepUnfinishedLine(contents, std::string_view(at, end - at));
      return;
    }
    ReadLine(contents, std::string_view(at, lineEnd - at));
    at = lineEnd + 1;
  }
}

int StepOfRow(const DataFileContents& contents, std::size_t row) {
  const auto after = std::upper_bound(
      contents.steps.begin(), contents.steps.end(), row,
      [](std::size_t index, const DataStep& step) { return index < step.firstRow; });
  return static_cast<int>(after - contents.steps.begin()) - 1;
}

int CycleNumberOfRow(const DataFileContents& contents, std::size_t row) {
  const auto after = std::upper_bound(
      contents.cycles.begin(), contents.cycles.end(), row,
      [](std::size_t index, const DataCycle& cycle) { return index < cycle.firstRow; });
  return after == contents.cycles.begin() ? 0 : (after - 1)->number;
}

std::string_view DataStepWord(DataStepKind kind) {
  switch (kind) {
    case DataStepKind::Charge: return kChargeWord;
    case DataStepKind::Discharge: return kDischargeWord;
    case DataStepKind::Idle: return kIdleWord;
    case DataStepKind::Hold: return kHoldWord;
  }
  return {};
}
