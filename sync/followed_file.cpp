#include "sync/followed_file.h"

#include <algorithm>
#include <cinttypes>
#include <string_view>

#include "datafile/data_file_format.h"
#include "platform/files/read_only_file.h"
#include "platform/log/event_log.h"
#include "sync/copy_text.h"
#include "sync/run_batch.h"

namespace {

constexpr std::size_t kBatchBytes = 4 << 20;
constexpr char kLogPart[] = "sync";

struct OpenedFile {
  ReadOnlyFile file;
  ~OpenedFile() { CloseReadOnlyFile(file); }
};

// One log line each time what is known of the file changes.
void NoteFileState(FollowedFile& file, LogLevel level, const std::string& state) {
  if (state != file.stateLogged) {
    LogEvent(level, kLogPart, "%s: %s", file.path.c_str(), state.c_str());
    file.stateLogged = state;
  }
}

bool ReadAt(const ReadOnlyFile& file, std::uint64_t offset, std::size_t count, std::string& text) {
  text.resize(count);
  const long long got = ReadFileAt(file, offset, text.data(), count);
  if (got < 0) {
    return false;
  }
  text.resize(static_cast<std::size_t>(got));
  return true;
}

// The text up to and including its last LF.
std::string_view CompleteLines(std::string_view text) {
  const std::size_t end = text.rfind('\n');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// The last line of text that ends with LF, the LF included.
std::string_view LastLine(std::string_view lines) {
  const std::size_t before = lines.size() < 2 ? std::string_view::npos : lines.rfind('\n', lines.size() - 2);
  return before == std::string_view::npos ? lines : lines.substr(before + 1);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsCalendarDate(int year, int month, int day) {
  constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
    return false;
  }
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

enum class HeaderVerdict { Incomplete, NotData, Data };

// The header from the file's first bytes: the seven lines all as a run writes
// them, or a beginning that may still become them.
HeaderVerdict ExamineHeader(std::string_view start, DataFileContents& header) {
  std::size_t end = 0;
  std::size_t lines = 0;
  for (; lines < kHeaderLines; ++lines) {
    const std::size_t lineEnd = start.find('\n', end);
    if (lineEnd == std::string_view::npos) {
      break;
    }
    end = lineEnd + 1;
  }
  ParseDataBytes(header, start.substr(0, end));
  if (header.skippedLines != 0 || (header.linesRead > 0 && !header.hasHeader)) {
    return HeaderVerdict::NotData;
  }
  if (lines < kHeaderLines) {
    const bool canGrow = start.size() < kDataFileProbeBytes &&
                         (lines > 0 || CanStartHeader(start.substr(end)));
    return canGrow ? HeaderVerdict::Incomplete : HeaderVerdict::NotData;
  }
  return IsCalendarDate(header.year, header.month, header.day) ? HeaderVerdict::Data
                                                                : HeaderVerdict::NotData;
}

RunDate DateOf(const DataFileContents& header) {
  return RunDate{header.year, header.month, header.day};
}

bool Higher(const StoredSample& a, const StoredSample& b) {
  if (a.elapsed != b.elapsed) return a.elapsed > b.elapsed;
  if (a.step != b.step) return a.step > b.step;
  return a.repeat > b.repeat;
}

void AppendSample(std::string& copy, int64_t runId, const StoredSample& key, int32_t current) {
  AppendCopyInteger(copy, runId);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, key.elapsed);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, key.step);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, key.repeat);
  AppendCopyTab(copy);
  AppendCopyHundredths(copy, key.uc);
  AppendCopyTab(copy);
  AppendCopyHundredths(copy, key.uw);
  AppendCopyTab(copy);
  AppendCopyHundredths(copy, current);
  AppendCopyRowEnd(copy);
}

// Decides on every row not yet looked at; the kept ones go into `copy` when
// there is one.
void KeepRows(FollowedFile& file, std::string* copy) {
  const std::vector<DataRow>& rows = file.contents.rows;
  const std::vector<DataStep>& steps = file.contents.steps;
  RowKeeping& keeping = file.keeping;
  for (; keeping.rowsLooked < rows.size(); ++keeping.rowsLooked) {
    while (keeping.step < steps.size() && steps[keeping.step].firstRow <= keeping.rowsLooked) {
      ++keeping.step;
    }
    const DataRow& row = rows[keeping.rowsLooked];
    StoredSample key{row.elapsed, static_cast<int32_t>(keeping.step), 0, row.uc, row.uw};
    if (keeping.hasKept && keeping.lastKept.step == key.step) {
      if (row.elapsed < keeping.lastKept.elapsed) {
        ++keeping.rowsLeftOut;
        continue;
      }
      if (row.elapsed == keeping.lastKept.elapsed) {
        key.repeat = keeping.lastKept.repeat + 1;
      }
    }
    if (!keeping.hasKept || Higher(key, keeping.highest)) {
      keeping.highest = key;
    }
    keeping.lastKept = key;
    keeping.hasKept = true;
    ++keeping.rowsStored;
    if (copy != nullptr) {
      AppendSample(*copy, file.runId, key, row.current);
    }
  }
}

// Drops the rows decided on, keeping where every step and cycle begins
// relative to the rows still to come: a step that has not begun yet begins
// at the next row read.
void ForgetKeptRows(FollowedFile& file) {
  DataFileContents& contents = file.contents;
  const std::size_t dropped = file.keeping.rowsLooked;
  const auto rebase = [dropped](std::size_t& firstRow) {
    firstRow = firstRow > dropped ? firstRow - dropped : 0;
  };
  for (DataStep& step : contents.steps) {
    rebase(step.firstRow);
  }
  for (DataCycle& cycle : contents.cycles) {
    rebase(cycle.firstRow);
  }
  contents.rows.erase(contents.rows.begin(),
                      contents.rows.begin() + static_cast<std::ptrdiff_t>(dropped));
  file.keeping.rowsLooked = 0;
}

// The step has a row of its own: its first row comes before the next step's.
bool StepHasRow(const DataFileContents& contents, std::size_t index) {
  const std::size_t end = index + 1 < contents.steps.size() ? contents.steps[index + 1].firstRow
                                                            : contents.rows.size();
  return contents.steps[index].firstRow < end;
}

int CycleNumberOfStep(const DataFileContents& contents, const DataStep& step) {
  return step.cycle < 0 ? 0 : contents.cycles[static_cast<std::size_t>(step.cycle)].number;
}

void AppendStep(std::string& copy, const FollowedFile& file, std::size_t index) {
  const DataFileContents& contents = file.contents;
  const DataStep& step = contents.steps[index];
  AppendCopyInteger(copy, file.runId);
  AppendCopyTab(copy);
  AppendCopyInteger(copy, static_cast<int64_t>(index + 1));
  AppendCopyTab(copy);
  AppendCopyInteger(copy, CycleNumberOfStep(contents, step));
  AppendCopyTab(copy);
  AppendCopyWord(copy, DataStepWord(step.kind));
  AppendCopyTab(copy);
  // A Hold step's line carries no current: its rows carry their own.
  if (step.kind == DataStepKind::Hold) {
    AppendCopyNull(copy);
    AppendCopyTab(copy);
    AppendCopyFixed2(copy, step.heldVoltage);
  } else {
    AppendCopyFixed2(copy, step.current);
    AppendCopyTab(copy);
    AppendCopyNull(copy);
  }
  AppendCopyTab(copy);
  if (StepHasRow(contents, index)) {
    AppendCopyInteger(copy, contents.rows[step.firstRow].elapsed);
  } else {
    AppendCopyNull(copy);
  }
  AppendCopyRowEnd(copy);
}

// The steps new since the last batch, and the first row of the step that was
// the last one then and had none.
void AddSteps(FollowedFile& file, RunBatch& batch) {
  const DataFileContents& contents = file.contents;
  if (file.stepsStored > 0 && !file.lastStepDated && StepHasRow(contents, file.stepsStored - 1)) {
    const DataStep& step = contents.steps[file.stepsStored - 1];
    batch.firstRows.push_back(
        StepFirstRow{static_cast<int32_t>(file.stepsStored), contents.rows[step.firstRow].elapsed});
  }
  for (std::size_t index = file.stepsStored; index < contents.steps.size(); ++index) {
    AppendStep(batch.stepsCopy, file, index);
  }
}

// Reads the next complete lines: the steps and rows they add go into
// `batch` when there is one, the position moves past them, and the rows
// decided on are forgotten.
void TakeLines(FollowedFile& file, std::string_view lines, RunBatch* batch) {
  ParseDataBytes(file.contents, lines);
  if (batch != nullptr) {
    AddSteps(file, *batch);
  }
  KeepRows(file, batch != nullptr ? &batch->samplesCopy : nullptr);
  const std::vector<DataStep>& steps = file.contents.steps;
  const bool sameLastStep = steps.size() == file.stepsStored;
  file.lastStepDated = steps.empty() || (sameLastStep && file.lastStepDated) ||
                       StepHasRow(file.contents, steps.size() - 1);
  file.stepsStored = steps.size();
  file.position += lines.size();
  file.lastLine = std::string(LastLine(lines));
  ForgetKeptRows(file);
}

bool OpenFile(FollowedFile& file, OpenedFile& opened) {
  std::string problem;
  if (!OpenReadOnlyFile(file.path.c_str(), opened.file, &problem)) {
    NoteFileState(file, LogLevel::kWarning, "cannot be read: " + problem);
    return false;
  }
  return opened.file.kind == ReadOnlyFileKind::Regular;
}

void RememberLook(FollowedFile& file, const ReadOnlyFile& opened) {
  file.seenSize = opened.size;
  file.device = opened.device;
  file.inode = opened.inode;
}

bool SameAsLastLook(const FollowedFile& file, const ReadOnlyFile& opened) {
  return file.seenSize == opened.size && file.device == opened.device &&
         file.inode == opened.inode;
}

bool SameHeader(const DataFileContents& header, const StoredRun& stored) {
  return header.channel == stored.channel && header.year == stored.date.year &&
         header.month == stored.date.month && header.day == stored.date.day;
}

// The file's header is the run's, and its lines as far as the run had read
// them give exactly the rows the database holds: the run goes on from there.
bool Continues(FollowedFile& file, const ReadOnlyFile& opened, const DataFileContents& header,
               const StoredRun& stored) {
  if (!SameHeader(header, stored) || stored.bytesRead < 0 ||
      static_cast<std::uint64_t>(stored.bytesRead) > opened.size) {
    return false;
  }
  FollowedFile trial;
  trial.path = file.path;
  trial.runId = stored.runId;
  const auto end = static_cast<std::uint64_t>(stored.bytesRead);
  std::string text;
  while (trial.position < end) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(end - trial.position, kBatchBytes));
    if (!ReadAt(opened, trial.position, count, text) || text.size() != count) {
      return false;
    }
    const std::string_view lines = CompleteLines(text);
    if (lines.empty() || (trial.position + count == end && lines.size() != count)) {
      return false;
    }
    TakeLines(trial, lines, nullptr);
  }
  const RowKeeping& keeping = trial.keeping;
  if (keeping.rowsStored != stored.rowsStored || keeping.hasKept != stored.hasSample ||
      (keeping.hasKept && !(keeping.highest == stored.lastSample))) {
    return false;
  }
  trial.stage = FileStage::Following;
  trial.stateLogged = file.stateLogged;
  RememberLook(trial, opened);
  file = std::move(trial);
  return true;
}

FileSyncResult OpenRun(PGconn* connection, int64_t station, FollowedFile& file,
                       const ReadOnlyFile& opened, const DataFileContents& header,
                       std::string& problem) {
  StoredRun stored;
  bool found = false;
  if (!LatestRun(connection, station, file.path, stored, found, problem)) {
    return FileSyncResult::Failed;
  }
  if (found && Continues(file, opened, header, stored)) {
    LogEvent(LogLevel::kInfo, kLogPart, "%s: run %" PRId64 " goes on from byte %" PRIu64
             " (%" PRId64 " rows stored)", file.path.c_str(), file.runId, file.position,
             file.keeping.rowsStored);
    return FileSyncResult::Progress;
  }
  int64_t runId = 0;
  if (!CreateRun(connection, station, file.path, header.channel, DateOf(header), runId, problem)) {
    return FileSyncResult::Failed;
  }
  StartFileOver(file);
  file.stage = FileStage::Following;
  file.runId = runId;
  RememberLook(file, opened);
  LogEvent(LogLevel::kInfo, kLogPart, "%s: new run %" PRId64 " of channel %d, %04d-%02d-%02d",
           file.path.c_str(), runId, header.channel, header.year, header.month, header.day);
  return FileSyncResult::Progress;
}

// What the file is: still being begun, not a data file, or a run to follow.
FileSyncResult Discover(PGconn* connection, int64_t station, FollowedFile& file,
                        std::string& problem) {
  OpenedFile opened;
  if (!OpenFile(file, opened) ||
      (file.stage == FileStage::NotData && SameAsLastLook(file, opened.file))) {
    return FileSyncResult::Idle;
  }
  std::string start;
  if (!ReadAt(opened.file, 0, std::min<std::uint64_t>(opened.file.size, kDataFileProbeBytes),
              start)) {
    return FileSyncResult::Idle;
  }
  DataFileContents header;
  const HeaderVerdict verdict = ExamineHeader(start, header);
  if (verdict == HeaderVerdict::Data) {
    file.stateLogged.clear();
    return OpenRun(connection, station, file, opened.file, header, problem);
  }
  RememberLook(file, opened.file);
  if (verdict == HeaderVerdict::NotData) {
    file.stage = FileStage::NotData;
    NoteFileState(file, LogLevel::kWarning, "not a data file (no data-file header); skipped");
  }
  return FileSyncResult::Idle;
}

// The file in place of the run's: another file under the name, shorter than
// what was read, or other bytes where the last line read was.
bool Replaced(const FollowedFile& file, const ReadOnlyFile& opened) {
  if (opened.device != file.device || opened.inode != file.inode ||
      opened.size < file.position) {
    return true;
  }
  std::string tail;
  return !ReadAt(opened, file.position - file.lastLine.size(), file.lastLine.size(), tail) ||
         tail != file.lastLine;
}

FileSyncResult StoreLines(PGconn* connection, FollowedFile& file, std::string_view lines,
                          std::string& problem) {
  RunBatch batch;
  batch.runId = file.runId;
  batch.bytesBefore = static_cast<int64_t>(file.position);
  batch.rowsBefore = file.keeping.rowsStored;
  const int64_t leftOutBefore = file.keeping.rowsLeftOut;
  TakeLines(file, lines, &batch);
  batch.bytesAfter = static_cast<int64_t>(file.position);
  batch.rowsAfter = file.keeping.rowsStored;
  const BatchResult stored = StoreRunBatch(connection, batch, problem);
  if (stored != BatchResult::Stored) {
    if (stored == BatchResult::Moved) {
      LogEvent(LogLevel::kWarning, kLogPart,
               "%s: run %" PRId64 " was moved on by another copy; looked up again",
               file.path.c_str(), file.runId);
    }
    StartFileOver(file);
    return stored == BatchResult::Moved ? FileSyncResult::Progress : FileSyncResult::Failed;
  }
  if (file.keeping.rowsLeftOut != leftOutBefore) {
    LogEvent(LogLevel::kWarning, kLogPart,
             "%s: %" PRId64 " rows earlier than the row before them left out", file.path.c_str(),
             file.keeping.rowsLeftOut - leftOutBefore);
  }
  return FileSyncResult::Progress;
}

FileSyncResult Follow(PGconn* connection, FollowedFile& file, std::string& problem) {
  OpenedFile opened;
  if (!OpenFile(file, opened)) {
    return FileSyncResult::Idle;
  }
  if (Replaced(file, opened.file)) {
    LogEvent(LogLevel::kInfo, kLogPart, "%s: replaced or shortened; run %" PRId64 " ends there",
             file.path.c_str(), file.runId);
    StartFileOver(file);
    return FileSyncResult::Progress;
  }
  RememberLook(file, opened.file);
  if (opened.file.size == file.position || file.stuck) {
    return FileSyncResult::Idle;
  }
  std::string text;
  const auto count = static_cast<std::size_t>(
      std::min<std::uint64_t>(opened.file.size - file.position, kBatchBytes));
  if (!ReadAt(opened.file, file.position, count, text)) {
    return FileSyncResult::Idle;
  }
  const std::string_view lines = CompleteLines(text);
  if (lines.empty()) {
    if (text.size() == kBatchBytes) {
      LogEvent(LogLevel::kWarning, kLogPart,
               "%s: a line longer than %zu bytes at byte %" PRIu64 "; left there",
               file.path.c_str(), kBatchBytes, file.position);
      file.stuck = true;
    }
    return FileSyncResult::Idle;
  }
  return StoreLines(connection, file, lines, problem);
}

}  // namespace

void StartFileOver(FollowedFile& file) {
  FollowedFile fresh;
  fresh.path = std::move(file.path);
  fresh.stateLogged = std::move(file.stateLogged);
  file = std::move(fresh);
}

FileSyncResult SyncFileStep(PGconn* connection, int64_t station, FollowedFile& file,
                            std::string& problem) {
  return file.stage == FileStage::Following ? Follow(connection, file, problem)
                                            : Discover(connection, station, file, problem);
}
