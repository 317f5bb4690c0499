// Reading a data file from disk a bounded piece at a time: only the new bytes
// of a file that grew, the whole file again when it was replaced, and the
// refusals (not a regular file, not a data file, too large to hold).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/data_file_format.h"
#include "platform/files/read_only_file.h"

namespace {

// Enough of the file's start to tell a new run from the one read so far: the
// header and, in most files, the first cycle, step and row.
constexpr std::size_t kLeadingBytesKept = 128;

struct OpenedFile {
  ReadOnlyFile file;
  ~OpenedFile() { CloseReadOnlyFile(file); }
};

std::string SizeText(std::uint64_t bytes) {
  char text[64];
  const double gigabytes = static_cast<double>(bytes) / 1e9;
  const double megabytes = static_cast<double>(bytes) / 1e6;
  if (gigabytes >= 1.0) {
    std::snprintf(text, sizeof text, "%.1f GB", gigabytes);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", megabytes);
  }
  return text;
}

// Limits are set in binary units and named so: "1 GiB".
std::string LimitText(std::uint64_t bytes) {
  constexpr std::uint64_t kMebibyte = 1 << 20;
  constexpr std::uint64_t kGibibyte = kMebibyte << 10;
  if (bytes % kGibibyte == 0) {
    return std::to_string(bytes / kGibibyte) + " GiB";
  }
  if (bytes % kMebibyte == 0) {
    return std::to_string(bytes / kMebibyte) + " MiB";
  }
  return std::to_string(bytes) + " bytes";
}

// The file under the name is no longer the one read: another file, shorter,
// or different in its first bytes.
bool WasReplaced(const OpenedFile& opened, const DataFileContents& contents) {
  if (contents.bytesRead == 0) {
    return false;
  }
  if (opened.file.device != contents.device || opened.file.inode != contents.inode ||
      opened.file.size < contents.bytesRead) {
    return true;
  }
  std::string leading(contents.leadingBytes.size(), '\0');
  const long long got = ReadFileAt(opened.file, 0, leading.data(), leading.size());
  return got != static_cast<long long>(leading.size()) || leading != contents.leadingBytes;
}

bool RowsWouldFit(const DataFileContents& contents, std::uint64_t size,
                  const DataReadLimits& limits) {
  const std::uint64_t newRows = (size - contents.bytesRead) / kWrittenRowBytes;
  return (contents.rows.size() + newRows) * sizeof(DataRow) <= limits.memoryBytes;
}

bool LooksLikeNoDataFile(const DataFileContents& contents) {
  return !contents.hasHeader && contents.rows.empty() &&
         (contents.bytesRead >= kDataFileProbeBytes || contents.bytesRead == contents.knownSize);
}

// Reads the next piece into `contents`; false with `problem` on a read error.
bool ReadPiece(const OpenedFile& opened, DataFileContents& contents, std::size_t pieceBytes,
               std::string* problem, const char* path) {
  const std::uint64_t left = opened.file.size - contents.bytesRead;
  // The first piece ends at the probe's end, so that whether the file is a
  // data file is decided by its first bytes alone.
  const std::uint64_t bound =
      contents.bytesRead < kDataFileProbeBytes
          ? std::min<std::uint64_t>(pieceBytes, kDataFileProbeBytes - contents.bytesRead)
          : pieceBytes;
  const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(left, bound));
  // One buffer for every piece: a fresh one each time would cost its pages'
  // first touch again, piece after piece.
  thread_local std::vector<char> buffer;
  if (buffer.size() < count) {
    buffer.resize(count);
  }
  const long long got = ReadFileAt(opened.file, contents.bytesRead, buffer.data(), count);
  if (got < 0) {
    *problem = std::string(path) + ": the file could not be read";
    return false;
  }
  if (contents.rows.empty()) {
    contents.rows.reserve(static_cast<std::size_t>(opened.file.size / kWrittenRowBytes));
  }
  const std::string_view piece(buffer.data(), static_cast<std::size_t>(got));
  if (contents.leadingBytes.size() < kLeadingBytesKept) {
    contents.leadingBytes.append(piece.substr(0, kLeadingBytesKept - contents.leadingBytes.size()));
  }
  ParseDataBytes(contents, piece);
  contents.bytesRead += static_cast<std::uint64_t>(got);
  // A file cut short while being read ends the piece where the bytes did.
  contents.knownSize = std::max(contents.bytesRead, opened.file.size);
  if (static_cast<std::size_t>(got) < count) {
    contents.knownSize = contents.bytesRead;
  }
  return true;
}

}  // namespace

DataReadResult ReadDataFileNews(const char* path, DataFileContents& contents,
                                const DataReadLimits& limits, std::string* problem) {
  OpenedFile opened;
  if (!OpenReadOnlyFile(path, opened.file, problem)) {
    return DataReadResult::Unreadable;
  }
  if (opened.file.kind != ReadOnlyFileKind::Regular) {
    *problem = std::string(path) + ": " + ReadOnlyFileKindText(opened.file.kind) +
               ", not a data file";
    return DataReadResult::Unreadable;
  }
  DataFileContents fresh;
  const bool replaced = WasReplaced(opened, contents);
  DataFileContents& target = replaced ? fresh : contents;
  if (!RowsWouldFit(target, opened.file.size, limits)) {
    *problem = std::string(path) + ": " + SizeText(opened.file.size) + " (" +
               std::to_string(opened.file.size) + " bytes) is more than the " +
               LimitText(limits.memoryBytes) + " memory limit for its rows allows";
    return DataReadResult::TooLarge;
  }
  target.device = opened.file.device;
  target.inode = opened.file.inode;
  target.knownSize = opened.file.size;
  if (opened.file.size == target.bytesRead) {
    if (LooksLikeNoDataFile(target)) {
      *problem = std::string(path) + ": not a data file";
      return DataReadResult::NotDataFile;
    }
    return DataReadResult::Unchanged;
  }
  const std::size_t linesBefore = target.linesRead;
  if (!ReadPiece(opened, target, limits.pieceBytes, problem, path)) {
    return DataReadResult::Unreadable;
  }
  if (LooksLikeNoDataFile(target)) {
    *problem = std::string(path) + ": not a data file";
    return DataReadResult::NotDataFile;
  }
  if (replaced) {
    contents = std::move(fresh);
    return DataReadResult::Reread;
  }
  return contents.linesRead != linesBefore ? DataReadResult::Grown : DataReadResult::Unchanged;
}

DataReadResult ReadDataFile(const char* path, DataFileContents& contents,
                            const DataReadLimits& limits, std::string* problem) {
  DataReadResult overall = DataReadResult::Unchanged;
  std::uint64_t end = 0;
  do {
    const DataReadResult piece = ReadDataFileNews(path, contents, limits, problem);
    if (piece == DataReadResult::Reread) {
      overall = piece;
    } else if (piece == DataReadResult::Grown) {
      overall = overall == DataReadResult::Unchanged ? piece : overall;
    } else if (piece != DataReadResult::Unchanged) {
      return piece;
    }
    end = end == 0 ? contents.knownSize : end;
  } while (MoreToRead(contents) && contents.bytesRead < end);
  return overall;
}

bool MoreToRead(const DataFileContents& contents) {
  return contents.knownSize > contents.bytesRead;
}
