/*
 * Judges a file by its leading bytes alone. The complete header lines are cut off and parsed into
 * the caller's `header`, and what the parse counted rules out a file with a skipped line or
 * without a header. When all the lines are there the date decides; when some are missing, the
 * answer depends on whether the text can still grow into a header.
 */
#include "sync/data_file_start.h"

#include "datafile/data_file_format.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsCalendarDate(int year, int month, int day) {
  constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
    return false;
  }
  // February 29 passes in 2000 and 2024 but not in 1900.
  return day <= kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

// A first line still being written that can yet become "Canal N " and a number.
bool CanStartHeader(std::string_view partial) {
  if (partial.size() <= kChannelLead.size()) {
    return kChannelLead.substr(0, partial.size()) == partial;
  }
  if (partial.substr(0, kChannelLead.size()) != kChannelLead) {
    return false;
  }
  for (const char c : partial.substr(kChannelLead.size())) {
    if ((c < '0' || c > '9') && c != '\r') {
      return false;
    }
  }
  return true;
}

}  // namespace

HeaderVerdict ExamineDataFileStart(std::string_view start, DataFileContents& header) {
  std::size_t end = 0;
  std::size_t lines = 0;
  for (; lines < kHeaderLines; ++lines) {
    const std::size_t lineEnd = start.find('\n', end);
    if (lineEnd == std::string_view::npos) {
      break;
    }
    // `end` stays just past the last LF found, so an unfinished line never reaches the parse.
    end = lineEnd + 1;
  }
  ParseDataBytes(header, start.substr(0, end));
  if (header.skippedLines != 0 || (header.linesRead > 0 && !header.hasHeader)) {
    return HeaderVerdict::NotData;
  }
  if (lines < kHeaderLines) {
    // A start that already fills the probe cannot gain lines by waiting. With no complete line
    // yet, the partial text itself must still fit the channel line.
    const bool canGrow =
        start.size() < kDataFileProbeBytes && (lines > 0 || CanStartHeader(start.substr(end)));
    return canGrow ? HeaderVerdict::Incomplete : HeaderVerdict::NotData;
  }
  return IsCalendarDate(header.year, header.month, header.day) ? HeaderVerdict::Data
                                                               : HeaderVerdict::NotData;
}
