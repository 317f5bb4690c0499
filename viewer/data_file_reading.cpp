#include "viewer/data_file_reading.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kHeaderLines = 7;
constexpr std::size_t kElapsedWidth = 9;  // the I9 field of a row
constexpr std::string_view kChannelLead = "Canal N ";
constexpr std::string_view kFixedLines[3] = {"71.0", " 1.00000000000000E+0000",
                                             "-1.00000000000000E+0000"};
constexpr std::string_view kCycleLead = "n= ";
constexpr std::string_view kChargeWord = "charge";
constexpr std::string_view kDischargeWord = "discharge";
constexpr std::string_view kIdleWord = "idle";
// Far beyond any converter reading; larger values would leave the plot's
// scale arithmetic without resolution.
constexpr double kLargestMillivolts = 1e12;
// Any double with two decimals, a sign, a blank and the zero.
constexpr std::size_t kLongestFixedNumber = 320;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && line[at] == ' ') {
    ++at;
  }
  return at;
}

// All of `text` one number that fits `value`.
bool ReadWholeNumber(std::string_view text, int& value) {
  const char* const end = text.data() + text.size();
  const std::from_chars_result result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// Digits only, no sign, no blanks, as the file writes plain integers.
bool ReadPlainInteger(std::string_view text, int& value) {
  return !text.empty() && IsDigit(text[0]) && ReadWholeNumber(text, value);
}

// An Iw field: blanks, then a number that fits the elapsed seconds.
bool ReadIntegerField(std::string_view field, int32_t& value) {
  return ReadWholeNumber(field.substr(SkipBlanks(field, 0)), value);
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

// One Fw.2 field from `at`: blanks, an optional '-', digits, '.', exactly two
// digits. The two decimals end the field, so fields that fill their width and
// touch the one before still come apart.
bool ReadFixedField(std::string_view line, std::size_t& at, double& value) {
  const std::size_t numberStart = SkipBlanks(line, at);
  at = SignedDigitsEnd(line, numberStart);
  if (at == numberStart || at + 3 > line.size() || line[at] != '.' || !IsDigit(line[at + 1]) ||
      !IsDigit(line[at + 2])) {
    return false;
  }
  at += 3;
  return std::from_chars(line.data() + numberStart, line.data() + at, value).ec == std::errc();
}

bool ReadOnlyFixedField(std::string_view text, double& value) {
  std::size_t at = 0;
  return ReadFixedField(text, at, value) && at == text.size();
}

bool ReadHeaderLine(DataFileContents& contents, std::string_view line) {
  const std::size_t index = contents.linesRead;
  if (index == 0) {
    return line.substr(0, kChannelLead.size()) == kChannelLead &&
           ReadPlainInteger(line.substr(kChannelLead.size()), contents.channel);
  }
  if (index <= 3) {
    return line == kFixedLines[index - 1];
  }
  int* const dateParts[3] = {&contents.year, &contents.month, &contents.day};
  return ReadPlainInteger(line, *dateParts[index - 4]);
}

int CurrentCycle(const DataFileContents& contents) {
  return contents.cycles.empty() ? 0 : contents.cycles.back().number;
}

bool ReadStepLine(DataFileContents& contents, std::string_view line) {
  DataStep step{DataStepKind::Idle, 0.0, contents.rows.size()};
  if (line == kIdleWord) {
    contents.steps.push_back(step);
    return true;
  }
  std::string_view number;
  if (line.substr(0, kDischargeWord.size()) == kDischargeWord) {
    step.kind = DataStepKind::Discharge;
    number = line.substr(kDischargeWord.size());
  } else if (line.substr(0, kChargeWord.size()) == kChargeWord) {
    step.kind = DataStepKind::Charge;
    number = line.substr(kChargeWord.size());
  } else {
    return false;
  }
  if (!ReadOnlyFixedField(number, step.current)) {
    return false;
  }
  contents.steps.push_back(step);
  return true;
}

bool ReadCycleLine(DataFileContents& contents, std::string_view line) {
  int number = 0;
  if (line.substr(0, kCycleLead.size()) != kCycleLead ||
      !ReadPlainInteger(line.substr(kCycleLead.size()), number)) {
    return false;
  }
  contents.cycles.push_back(DataCycle{number, contents.rows.size()});
  return true;
}

// The I9 field is nine characters unless its number needs more; a longer one
// shows where it ends only where the next field starts with a blank or a '-'.
std::size_t ElapsedFieldEnd(std::string_view line) {
  const std::size_t end = SignedDigitsEnd(line, SkipBlanks(line, 0));
  return end > kElapsedWidth && end < line.size() && line[end] != '.' ? end : kElapsedWidth;
}

bool ReadRow(DataFileContents& contents, std::string_view line) {
  DataRow row{0, 0.0, 0.0, CurrentCycle(contents), static_cast<int>(contents.steps.size()) - 1};
  std::size_t at = ElapsedFieldEnd(line);
  if (line.size() <= at || !ReadIntegerField(line.substr(0, at), row.elapsed)) {
    return false;
  }
  if (!ReadFixedField(line, at, row.uc) || !ReadFixedField(line, at, row.uw) ||
      at != line.size() || std::fabs(row.uc) > kLargestMillivolts ||
      std::fabs(row.uw) > kLargestMillivolts) {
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
  const bool known = contents.linesRead < kHeaderLines ? ReadHeaderLine(contents, line)
                                                       : ReadBodyLine(contents, line);
  if (!known) {
    ++contents.skippedLines;
  }
  ++contents.linesRead;
}

struct OpenFile {
  std::FILE* file;
  ~OpenFile() {
    if (file != nullptr) {
      std::fclose(file);
    }
  }
};

}  // namespace

std::size_t ParseDataLines(DataFileContents& contents, std::string_view text) {
  std::size_t consumed = 0;
  while (true) {
    const std::size_t end = text.find('\n', consumed);
    if (end == std::string_view::npos) {
      break;
    }
    std::string_view line = text.substr(consumed, end - consumed);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    ReadLine(contents, line);
    consumed = end + 1;
  }
  contents.bytesRead += consumed;
  return consumed;
}

DataReadResult ReadDataFile(const char* path, DataFileContents& contents, std::string* problem) {
  OpenFile open{std::fopen(path, "rb")};
  struct stat facts {};
  if (open.file == nullptr || fstat(fileno(open.file), &facts) != 0) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return DataReadResult::Unreadable;
  }
  // A folder opens too, but its size is no count of bytes to read.
  if (!S_ISREG(facts.st_mode)) {
    *problem = std::string(path) + ": not a file";
    return DataReadResult::Unreadable;
  }
  const auto size = static_cast<std::size_t>(facts.st_size);
  const bool shorter = size < contents.bytesRead;
  const std::size_t from = shorter ? 0 : contents.bytesRead;
  if (!shorter && size == from) {
    return DataReadResult::Unchanged;
  }
  std::string text(size - from, '\0');
  if (std::fseek(open.file, static_cast<long>(from), SEEK_SET) != 0 ||
      std::fread(text.data(), 1, text.size(), open.file) != text.size()) {
    *problem = std::string(path) + ": the file could not be read";
    return DataReadResult::Unreadable;
  }
  if (shorter) {
    DataFileContents fresh;
    ParseDataLines(fresh, text);
    contents = std::move(fresh);
    return DataReadResult::Reread;
  }
  const std::size_t linesBefore = contents.linesRead;
  ParseDataLines(contents, text);
  return contents.linesRead != linesBefore ? DataReadResult::Grown : DataReadResult::Unchanged;
}

std::string DataStepText(const DataStep& step) {
  if (step.kind == DataStepKind::Idle) {
    return std::string(kIdleWord);
  }
  char number[kLongestFixedNumber];
  std::snprintf(number, sizeof number, " %.2f", step.current);
  return std::string(step.kind == DataStepKind::Charge ? kChargeWord : kDischargeWord) + number;
}
