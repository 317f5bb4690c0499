// Following one data file: what it is, and which stored run it continues,
// checked by reading it again as far as the run had read it; then its new
// lines stored at most 4 MiB at a time, until it is replaced or shortened.
#include "sync/followed_file.h"

#include <algorithm>
#include <cinttypes>
#include <string_view>

#include "datafile/data_file_format.h"
#include "datafile/run_record.h"
#include "platform/files/read_only_file.h"
#include "platform/files/whole_file.h"
#include "platform/log/event_log.h"
#include "sync/data_file_start.h"

namespace {

constexpr std::size_t kBatchBytes = 4 << 20;
constexpr char kLogPart[] = "sync";

// Closes the file on every return. Pass it by reference: a copy would close the same file a second
// time.
struct OpenedFile {
  ReadOnlyFile file;
  ~OpenedFile() { CloseReadOnlyFile(file); }
};

// One log line each time what is known of the file changes.
void NoteFileState(FollowedFile& file, LogLevel level, const std::string& state) {
  if (state != file.stateLogged) {
    LogEvent(level, kLogPart, "%s: %s", file.storedPath.c_str(), state.c_str());
    file.stateLogged = state;
  }
}

// A short read counts as success, with `text` cut to the bytes that came. Callers that need them
// all must compare the size themselves, as Continues does.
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

RunDate DateOf(const DataFileContents& header) {
  return RunDate{header.year, header.month, header.day};
}

// False without a log line when the path opened but is not a regular file; only a failed open is
// noted.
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
  return file.seenSize == opened.size && file.device == opened.device && file.inode == opened.inode;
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
  // The lines are counted into a run of their own, so `file` stays untouched until everything has
  // matched.
  RunLines run;
  run.runId = stored.runId;
  const auto end = static_cast<std::uint64_t>(stored.bytesRead);
  std::string text;
  while (run.position < end) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(end - run.position, kBatchBytes));
    if (!ReadAt(opened, run.position, count, text) || text.size() != count) {
      return false;
    }
    const std::string_view lines = CompleteLines(text);
    // Each batch is cut after its last LF and the rest read again with the next one. If 5 MiB were
    // read before and the first batch's last line ends at byte 4194300, the second reads the
    // remaining 1048580 bytes. That final batch must end in an LF, as a run stops only after whole
    // lines.
    if (lines.empty() || (run.position + count == end && lines.size() != count)) {
      return false;
    }
    // With no batch given, the rows are only counted and not gathered for storing. The loop ends
    // because this moves run.position past `lines`.
    TakeRunLines(run, lines, nullptr);
  }
  if (!HoldsStoredRows(run, stored)) {
    return false;
  }
  // This comes before the assignments below, which it would otherwise wipe out. It also forgets
  // the stored record, so Follow stores that again.
  StartFileOver(file);
  file.stage = FileStage::Following;
  file.run = std::move(run);
  file.channel = header.channel;
  RememberLook(file, opened);
  return true;
}

FileSyncResult OpenRun(PGconn* connection, int64_t station, FollowedFile& file,
                       const ReadOnlyFile& opened, const DataFileContents& header,
                       std::string& problem) {
  StoredRun stored;
  bool found = false;
  if (!LatestRun(connection, station, file.storedPath, stored, found, problem)) {
    return FileSyncResult::Failed;
  }
  // A stored run that does not match is left as it is, and the file gets a new run below. Either
  // way no line is stored in this step; the next one goes to Follow.
  if (found && Continues(file, opened, header, stored)) {
    LogEvent(LogLevel::kInfo, kLogPart,
             "%s: run %" PRId64 " goes on from byte %" PRIu64 " (%" PRId64 " rows stored)",
             file.storedPath.c_str(), file.run.runId, file.run.position, file.run.keeping.rowsStored);
    return FileSyncResult::Progress;
  }
  int64_t runId = 0;
  if (!CreateRun(connection, station, file.storedPath, header.channel, DateOf(header), runId,
                 problem)) {
    return FileSyncResult::Failed;
  }
  StartFileOver(file);
  file.stage = FileStage::Following;
  file.run.runId = runId;
  file.channel = header.channel;
  RememberLook(file, opened);
  LogEvent(LogLevel::kInfo, kLogPart, "%s: new run %" PRId64 " of channel %d, %04d-%02d-%02d",
           file.storedPath.c_str(), runId, header.channel, header.year, header.month, header.day);
  return FileSyncResult::Progress;
}

// What the file is: still being begun, not a data file, or a run to follow.
FileSyncResult Discover(PGconn* connection, int64_t station, FollowedFile& file,
                        std::string& problem) {
  OpenedFile opened;
  // A file once judged not to be data is examined again only after its size, device or inode has
  // changed.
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
  const HeaderVerdict verdict = ExamineDataFileStart(start, header);
  if (verdict == HeaderVerdict::Data) {
    // Forgetting the last state lets the same trouble be logged again should it return after the
    // file was readable.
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
  // The size test also keeps the subtraction below within the file, since lastLine ends at
  // run.position.
  if (opened.device != file.device || opened.inode != file.inode ||
      opened.size < file.run.position) {
    return true;
  }
  std::string tail;
  // Finds a file rewritten in place that is still long enough. A failed read counts as replaced
  // too; Discover then looks the run up again and may continue it.
  return !ReadAt(opened, file.run.position - file.run.lastLine.size(), file.run.lastLine.size(),
                 tail) ||
         tail != file.run.lastLine;
}

FileSyncResult StoreLines(PGconn* connection, FollowedFile& file, std::string_view lines,
                          std::string& problem) {
  RunBatch batch;
  batch.runId = file.run.runId;
  // The "before" values must be taken ahead of TakeRunLines, which moves the counters: 250 bytes
  // of lines at position 1000 give 1000 before and 1250 after.
  batch.bytesBefore = static_cast<int64_t>(file.run.position);
  batch.rowsBefore = file.run.keeping.rowsStored;
  const int64_t leftOutBefore = file.run.keeping.rowsLeftOut;
  TakeRunLines(file.run, lines, &batch);
  batch.bytesAfter = static_cast<int64_t>(file.run.position);
  batch.rowsAfter = file.run.keeping.rowsStored;
  const BatchResult stored = StoreRunBatch(connection, batch, problem);
  // The run in memory is already past lines the database did not take. Starting over drops it, and
  // Discover rebuilds it from what is stored. Moved is no error, so it returns Progress and leaves
  // nothing to report.
  if (stored != BatchResult::Stored) {
    if (stored == BatchResult::Moved) {
      LogEvent(LogLevel::kWarning, kLogPart,
               "%s: run %" PRId64 " was moved on by another copy; looked up again",
               file.storedPath.c_str(), file.run.runId);
    }
    StartFileOver(file);
    return stored == BatchResult::Moved ? FileSyncResult::Progress : FileSyncResult::Failed;
  }
  if (file.run.keeping.rowsLeftOut != leftOutBefore) {
    LogEvent(LogLevel::kWarning, kLogPart,
             "%s: %" PRId64 " rows earlier than the row before them left out", file.storedPath.c_str(),
             file.run.keeping.rowsLeftOut - leftOutBefore);
  }
  return FileSyncResult::Progress;
}

// The record beside the file, stored with the run each time it changes; a
// record of another channel is not this run's. A file without a record
// leaves the run's columns as they are.
FileSyncResult StoreRecord(PGconn* connection, FollowedFile& file, std::string& problem) {
  std::string text;
  if (!ReadFileWhole(RunRecordPath(file.path), text) || text == file.recordStored) {
    return FileSyncResult::Idle;
  }
  RunRecord record;
  // A record with channel 0 is accepted for a file of any channel.
  if (!ParseRunRecord(text, record) || (record.channel != 0 && record.channel != file.channel)) {
    // Remembered although not stored, so that an unusable record is not parsed again at each step
    // until its text changes.
    file.recordStored = text;
    return FileSyncResult::Idle;
  }
  if (!StoreRunRecord(connection, file.run.runId, record, problem)) {
    return FileSyncResult::Failed;
  }
  // Set only after the database took the record, so a failed store is tried again.
  file.recordStored = text;
  return FileSyncResult::Progress;
}

FileSyncResult Follow(PGconn* connection, FollowedFile& file, std::string& problem) {
  // A record that was stored or failed ends the step; the file's new lines wait for the next call.
  if (const FileSyncResult stored = StoreRecord(connection, file, problem);
      stored != FileSyncResult::Idle) {
    return stored;
  }
  OpenedFile opened;
  if (!OpenFile(file, opened)) {
    return FileSyncResult::Idle;
  }
  if (Replaced(file, opened.file)) {
    LogEvent(LogLevel::kInfo, kLogPart, "%s: replaced or shortened; run %" PRId64 " ends there",
             file.storedPath.c_str(), file.run.runId);
    StartFileOver(file);
    return FileSyncResult::Progress;
  }
  RememberLook(file, opened.file);
  // Replaced is asked before this, so a stuck file is picked up again once it is replaced or
  // shortened.
  if (opened.file.size == file.run.position || file.stuck) {
    return FileSyncResult::Idle;
  }
  std::string text;
  const auto count = static_cast<std::size_t>(
      std::min<std::uint64_t>(opened.file.size - file.run.position, kBatchBytes));
  if (!ReadAt(opened.file, file.run.position, count, text)) {
    return FileSyncResult::Idle;
  }
  const std::string_view lines = CompleteLines(text);
  // A line still being written stays unread until its LF arrives. When a full batch holds no LF,
  // waiting cannot help, because no read is ever larger.
  if (lines.empty()) {
    if (text.size() == kBatchBytes) {
      LogEvent(LogLevel::kWarning, kLogPart,
               "%s: a line longer than %zu bytes at byte %" PRIu64 "; left there",
               file.storedPath.c_str(), kBatchBytes, file.run.position);
      file.stuck = true;
    }
    return FileSyncResult::Idle;
  }
  return StoreLines(connection, file, lines, problem);
}

}  // namespace

// Keeps the two paths and the last logged state and resets everything else, so the file is looked
// up afresh. A new field that must outlive a run has to be moved over here.
void StartFileOver(FollowedFile& file) {
  FollowedFile fresh;
  fresh.path = std::move(file.path);
  fresh.storedPath = std::move(file.storedPath);
  fresh.stateLogged = std::move(file.stateLogged);
  file = std::move(fresh);
}

// Does one piece of work per call, at most one batch or one record. Trouble with the file itself
// gives Idle and is tried again later; Failed comes only from the database, with `problem` set.
FileSyncResult SyncFileStep(PGconn* connection, int64_t station, FollowedFile& file,
                            std::string& problem) {
  return file.stage == FileStage::Following ? Follow(connection, file, problem)
                                            : Discover(connection, station, file, problem);
}
