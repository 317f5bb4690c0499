#include "viewer/data_file_reading.h"

#include <cerrno>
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
constexpr int kLargestPlainNumber = 1000000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits only, no sign, no blanks, as the file writes plain integers.
bool ReadPlainInteger(std::string_view text, int& value) {
  if (text.empty() || text.size() > 9) {
    return false;
  }
  int number = 0;
  for (char c : text) {
    if (!IsDigit(c)) {
      return false;
    }
    number = number * 10 + (c - '0');
  }
  value = number;
  return number < kLargestPlainNumber;
}

// An Iw field: blanks, an optional '-', digits.
bool ReadIntegerField(std::string_view field, int32_t& value) {
  std::size_t at = 0;
  while (at < field.size() && field[at] == ' ') {
    ++at;
  }
  const bool negative = at < field.size() && field[at] == '-';
  if (negative) {
    ++at;
  }
  if (at == field.size()) {
    return false;
  }
  int64_t number = 0;
  for (; at < field.size(); ++at) {
    if (!IsDigit(field[at])) {
      return false;
    }
    number = number * 10 + (field[at] - '0');
  }
  value = static_cast<int32_t>(negative ? -number : number);
  return true;
}

// One Fw.2 field from `at`: blanks, an optional '-', digits, '.', exactly two
// digits. The two decimals end the field, so fields that fill their width and
// touch the one before still come apart.
bool ReadFixedField(std::string_view line, std::size_t& at, double& value) {
  while (at < line.size() && line[at] == ' ') {
    ++at;
  }
  const bool negative = at < line.size() && line[at] == '-';
  if (negative) {
    ++at;
  }
  const std::size_t digitsStart = at;
  int64_t hundredths = 0;
  while (at < line.size() && IsDigit(line[at]) && at - digitsStart < 15) {
    hundredths = hundredths * 10 + (line[at] - '0');
    ++at;
  }
  if (at == digitsStart || at + 3 > line.size() || line[at] != '.' || !IsDigit(line[at + 1]) ||
      !IsDigit(line[at + 2])) {
    return false;
  }
  hundredths = hundredths * 100 + (line[at + 1] - '0') * 10 + (line[at + 2] - '0');
  at += 3;
  value = static_cast<double>(negative ? -hundredths : hundredths) / 100.0;
  return true;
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

bool ReadRow(DataFileContents& contents, std::string_view line) {
  DataRow row{0, 0.0, 0.0, CurrentCycle(contents), static_cast<int>(contents.steps.size()) - 1};
  if (line.size() <= kElapsedWidth ||
      !ReadIntegerField(line.substr(0, kElapsedWidth), row.elapsed)) {
    return false;
  }
  std::size_t at = kElapsedWidth;
  if (!ReadFixedField(line, at, row.uc) || !ReadFixedField(line, at, row.uw) || at != line.size()) {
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
  if (open.file == nullptr || std::fseek(open.file, 0, SEEK_END) != 0) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return DataReadResult::Unreadable;
  }
  const long size = std::ftell(open.file);
  if (size < 0) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return DataReadResult::Unreadable;
  }
  const bool shorter = static_cast<std::size_t>(size) < contents.bytesRead;
  const std::size_t from = shorter ? 0 : contents.bytesRead;
  if (!shorter && static_cast<std::size_t>(size) == from) {
    return DataReadResult::Unchanged;
  }
  std::string text(static_cast<std::size_t>(size) - from, '\0');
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
  char number[32];
  std::snprintf(number, sizeof number, " %.2f", step.current);
  return std::string(step.kind == DataStepKind::Charge ? kChargeWord : kDischargeWord) + number;
}
