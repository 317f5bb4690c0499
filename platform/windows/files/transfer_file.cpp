// Windows: a file a person names is opened once and looked at before
// anything is read or written: a folder, a pipe or a device is refused.
#include "platform/files/transfer_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/last_error.h"
#include "platform/win_types.h"

namespace {

// Reads a named file whole into memory, overwrites a named file, or creates one that must not
// exist yet. ReadTransferFile and WriteTransferFile open through OpenNamed and explain a failure
// in `problem`, whose emptiness at the end is their success; WriteNewPrivateFile sets errno
// instead. Both writers send their bytes through WriteWhole.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string SystemReason() {
  return std::strerror(LastErrorNumber());
}

bool IsFolderName(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Opens `path` for `access`; a folder is refused in the C library's words.
HANDLE OpenNamed(const char* path, DWORD access, DWORD disposition, std::string& problem) {
  if (IsFolderName(path)) {
    problem = std::strerror(EISDIR);
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE file =
      CreateFileA(path, access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // The type is asked of the open handle, not of the name, so the answer holds for the very object
  // that is then read or written.
  if (file == INVALID_HANDLE_VALUE) {
    problem = SystemReason();
  } else if (GetFileType(file) != FILE_TYPE_DISK) {
    problem = "not a regular file";
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

bool WriteWhole(HANDLE file, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
    DWORD written = 0;
    // A write that succeeds with 0 bytes counts as a failure, or the loop would never end.
    if (!WriteFile(file, bytes.data() + done, part, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// Volume serial number and file index together tell whether two handles are on the same file, even
// when it was reached by different names, such as hard links.
struct FileIdentity {
  DWORD volume = 0;
  DWORD high = 0;
  DWORD low = 0;
};

bool IdentityOf(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!GetFileInformationByHandle(file, &facts)) return false;
  identity = {facts.dwVolumeSerialNumber, facts.nFileIndexHigh, facts.nFileIndexLow};
  return true;
}

// The identity of the file `path` names, when there is one.
bool IdentityOfName(const std::string& path, FileIdentity& identity) {
  // Access 0 asks for the file's facts alone, so this works even while another program holds the
  // file without sharing it.
  const HANDLE file = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOf(file, identity);
  CloseHandle(file);
  return known;
}

}  // namespace

bool ReadTransferFile(const char* path, std::uint64_t largest, std::string& bytes,
                      std::string& problem) {
  problem.clear();
  const HANDLE file = OpenNamed(path, GENERIC_READ, OPEN_EXISTING, problem);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    problem = SystemReason();
  } else if (static_cast<std::uint64_t>(size.QuadPart) > largest) {
    problem = "larger than " + std::to_string(largest / (1024 * 1024)) + " MiB";
  } else {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    // `got` starts at 1 to let the loop begin; a read of 0 bytes ends it if the file has shrunk
    // since it was measured.
    for (DWORD got = 1; done < bytes.size() && got > 0; done += got) {
      const DWORD part = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
      if (!ReadFile(file, bytes.data() + done, part, &got, nullptr)) {
        problem = SystemReason();
        break;
      }
    }
    // Drops the unread tail. After a read error the part already read stays in `bytes`, which is
    // why ReadConfigFile clears its text on failure.
    bytes.resize(std::min(done, bytes.size()));
  }
  CloseHandle(file);
  return problem.empty();
}

bool WriteTransferFile(const char* path, const std::string& guarded, const char* guardedWhat,
                       const std::string& bytes, std::string& problem) {
  problem.clear();
  FileIdentity kept;
  const bool guarding = !guarded.empty() && IdentityOfName(guarded, kept);
  // OPEN_ALWAYS leaves an existing file's contents alone, where CREATE_ALWAYS would empty it
  // before the identities below are compared.
  const HANDLE file = OpenNamed(path, GENERIC_WRITE, OPEN_ALWAYS, problem);
  if (file == INVALID_HANDLE_VALUE) return false;
  FileIdentity identity;
  if (guarding && IdentityOf(file, identity) && identity.volume == kept.volume &&
      identity.high == kept.high && identity.low == kept.low) {
    problem = std::string("it is ") + guardedWhat + " itself";
  }
  // The position is still 0, so SetEndOfFile empties the file; a file refused above keeps its
  // contents.
  if (problem.empty() && (!SetEndOfFile(file) || !WriteWhole(file, bytes))) {
    problem = SystemReason();
  }
  if (!CloseHandle(file) && problem.empty()) problem = SystemReason();
  return problem.empty();
}

// The profile's folder is the user's alone, so a new file there is too.
bool WriteNewPrivateFile(const std::filesystem::path& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = GetLastError() == ERROR_FILE_EXISTS ? EEXIST : LastErrorNumber();
    return false;
  }
  bool written = WriteWhole(file, bytes);
  // Taken before CloseHandle and DeleteFileW, which may change the last error.
  const int error = LastErrorNumber();
  if (!CloseHandle(file) && written) written = false;
  if (!written) {
    // CREATE_NEW made this file in this call, so the deletion cannot hit one that was there
    // before.
    DeleteFileW(path.c_str());
    errno = error;
  }
  return written;
}
