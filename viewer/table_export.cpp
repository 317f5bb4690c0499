// CSV export. The rows' file is the large one (a million rows is some 60 MB):
// it is written through a fixed buffer, numbers by std::to_chars.
#include "viewer/table_export.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "viewer/picture_text.h"

namespace {

constexpr char kRowsHeader[] = "cycle,step,kind,current_mA,elapsed_s,hours,Uc_mV,Uw_mV\n";
constexpr char kSummaryHeader[] =
    "cycle,complete,charge_mAh,discharge_mAh,coulombic_efficiency,charge_mWh,discharge_mWh,"
    "energy_efficiency,uw_max_mV,uw_min_mV,duration_s\n";
constexpr std::size_t kBufferBytes = 1 << 20;
// The room Reserve promises: what is written between a Reserve and its Commit must fit into this
// many bytes.
constexpr std::size_t kLongestRow = 160;

// A file written through one buffer; every failure is remembered, reported
// once at the end.
class CsvFile {
 public:
  // Keeps the pointer `path`, not a copy, for the message in Close, so the text must outlive the
  // object. A failed open is not reported here: the later writes are skipped and Close returns
  // false.
  explicit CsvFile(const char* path)
      : path_(path), file_(std::fopen(path, "wb")), buffer_(new char[kBufferBytes]) {
    error_ = file_ == nullptr ? errno : 0;
  }
  ~CsvFile() {
    if (file_ != nullptr) {
      std::fclose(file_);
    }
  }
  CsvFile(const CsvFile&) = delete;
  CsvFile& operator=(const CsvFile&) = delete;

  // Room for one row at least.
  char* Reserve() {
    // Flushes early instead of splitting a row: with 1,048,420 bytes used, 160 more would pass the
    // 1,048,576 of the buffer.
    if (used_ + kLongestRow > kBufferBytes) {
      Flush();
    }
    return buffer_.get() + used_;
  }
  // `end` must lie in the buffer at or after the pointer the last Reserve returned.
  void Commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  void Append(const std::string& text) {
    if (text.size() > kLongestRow) {
      // A text too long for the reserved room goes straight to the file; the buffer has to go out
      // first to keep the order.
      Flush();
      if (file_ != nullptr && error_ == 0 &&
          std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        error_ = errno != 0 ? errno : EIO;
      }
      return;
    }
    char* at = Reserve();
    std::memcpy(at, text.data(), text.size());
    Commit(at + text.size());
  }
  bool Close(std::string* problem) {
    Flush();
    // The C library may hold bytes back until fclose, so a full disk can show up only here. An
    // earlier error is kept, being the first cause.
    if (file_ != nullptr && std::fclose(file_) != 0 && error_ == 0) {
      error_ = errno != 0 ? errno : EIO;
    }
    // Keeps the destructor from closing the file a second time.
    file_ = nullptr;
    if (error_ != 0) {
      *problem = std::string(path_) + ": " + std::strerror(error_);
      return false;
    }
    return true;
  }

 private:
  void Flush() {
    if (file_ != nullptr && error_ == 0 && used_ > 0 &&
        std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
      error_ = errno != 0 ? errno : EIO;
    }
    // Emptied after a failure too, so that Reserve still has room; the rows that follow are
    // dropped.
    used_ = 0;
  }

  const char* path_;
  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
};

char* Integer(char* at, long long value) {
  // 24 bytes hold any 64-bit number with its sign (at most 20 characters). No terminating zero is
  // written; the returned end is where the next text goes.
  return std::to_chars(at, at + 24, value).ptr;
}

// Hundredths as a number with two decimals: -1234 is "-12.34".
char* TwoDecimals(char* at, std::int32_t hundredths) {
  // Widened first, since the smallest 32-bit value has no positive counterpart in 32 bits. The
  // sign is written apart from the digits because -5 / 100 is 0 and would lose it: -5 gives
  // "-0.05".
  long long value = hundredths;
  if (value < 0) {
    *at++ = '-';
    value = -value;
  }
  at = Integer(at, value / 100);
  *at++ = '.';
  *at++ = static_cast<char>('0' + value / 10 % 10);
  *at++ = static_cast<char>('0' + value % 10);
  return at;
}

char* Text(char* at, std::string_view text) {
  if (!text.empty()) {
    std::memcpy(at, text.data(), text.size());
  }
  return at + text.size();
}

}  // namespace

bool WriteRowsCsv(const char* path, const DataFileContents& contents, std::string* problem) {
  CsvFile csv(path);
  csv.Append(kRowsHeader);
  // Both indexes only move forward along with the rows, so steps and cycles must be in ascending
  // order of firstRow.
  std::size_t nextStep = 0;
  std::size_t nextCycle = 0;
  int cycleNumber = 0;
  std::string_view kind;
  for (std::size_t index = 0; index < contents.rows.size(); ++index) {
    while (nextCycle < contents.cycles.size() && contents.cycles[nextCycle].firstRow <= index) {
      cycleNumber = contents.cycles[nextCycle++].number;
    }
    // A loop, not a single test, because several steps may begin at the same row. With first rows
    // 0, 5 and 5, row 5 passes the last two at once and belongs to step 3: the count of steps
    // passed is the step's number from 1.
    while (nextStep < contents.steps.size() && contents.steps[nextStep].firstRow <= index) {
      kind = DataStepWord(contents.steps[nextStep++].kind);
    }
    const DataRow& row = contents.rows[index];
    char* at = csv.Reserve();
    at = Integer(at, cycleNumber);
    *at++ = ',';
    at = Integer(at, static_cast<long long>(nextStep));
    *at++ = ',';
    at = Text(at, kind);
    *at++ = ',';
    at = TwoDecimals(at, row.current);
    *at++ = ',';
    at = Integer(at, row.elapsed);
    *at++ = ',';
    at = std::to_chars(at, at + 40, row.elapsed / kSecondsPerHour, std::chars_format::fixed, 6)
             .ptr;
    *at++ = ',';
    at = TwoDecimals(at, row.uc);
    *at++ = ',';
    at = TwoDecimals(at, row.uw);
    *at++ = '\n';
    csv.Commit(at);
  }
  return csv.Close(problem);
}

bool WriteSummaryCsv(const char* path, const DataFileSummary& summary, std::string* problem) {
  CsvFile csv(path);
  csv.Append(kSummaryHeader);
  for (const CycleSummary& cycle : summary.cycles) {
    // Without a final efficiency the two fields are left empty but their commas stay, so the
    // columns after them keep their places.
    const bool efficient = HasFinalEfficiency(cycle);
    const std::string line =
        std::to_string(cycle.number) + ',' + (cycle.complete ? "1" : "0") + ',' +
        Fixed(cycle.capacity.chargeMah, 4) + ',' + Fixed(cycle.capacity.dischargeMah, 4) + ',' +
        (efficient ? Fixed(cycle.coulombicEfficiency, 3) : "") + ',' +
        Fixed(cycle.capacity.chargeMwh, 4) + ',' + Fixed(cycle.capacity.dischargeMwh, 4) + ',' +
        (efficient ? Fixed(cycle.energyEfficiency, 3) : "") + ',' +
        Fixed(cycle.uwMaxMv, 2) + ',' + Fixed(cycle.uwMinMv, 2) + ',' +
        Fixed(cycle.endSeconds - cycle.startSeconds, 0) + '\n';
    csv.Append(line);
  }
  return csv.Close(problem);
}
