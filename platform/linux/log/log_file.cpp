// Linux: the event log's file, opened for appending without blocking, by
// default in the user's state folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"
#include "platform/log/log_file.h"

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

int logFd = -1;

// Without XDG_STATE_HOME and HOME: a folder of this user's own in the
// temporary folder, made 0700 and taken only when it is a real folder (not a
// link), ours and private, so that no other user can plant the log or read
// it. Empty, and no log, when it is not.
std::string PrivateTemporaryFolder() {
  const char* temporary = std::getenv("TMPDIR");
  const std::string folder = std::string(temporary != nullptr && temporary[0] == '/' ? temporary
                                                                                      : "/tmp") +
                             "/telvorant-" + std::to_string(getuid());
  mkdir(folder.c_str(), kFolderMode);
  struct stat status;
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != getuid() || (status.st_mode & 077) != 0) {
    return {};
  }
  return folder;
}

}  // namespace

std::string DefaultLogPath(const char* program) {
  std::string folder = TelvorantStateFolder();
  if (folder.empty()) folder = PrivateTemporaryFolder();
  return folder.empty() ? std::string() : folder + "/" + program + ".log";
}

void OpenLogFile(const std::string& path, bool followLinks) {
  if (path == "-") {
    logFd = STDERR_FILENO;
    return;
  }
  const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC |
                    (followLinks ? 0 : O_NOFOLLOW);
  logFd = open(path.c_str(), flags, kFileMode);
  if (logFd < 0 && errno == ENOENT) {
    CreatePrivateFolders(FolderOf(path));
    logFd = open(path.c_str(), flags, kFileMode);
  }
}

void CloseLogFile() {
  if (logFd >= 0 && logFd != STDERR_FILENO) close(logFd);
  logFd = -1;
}

bool LogFileIsOpen() { return logFd >= 0; }

// One write, so that lines of two processes sharing the file never mix; a
// full pipe or disk drops the line rather than wait.
void WriteLogFile(const char* line, size_t length) {
  if (write(logFd, line, length) < 0 && errno != EAGAIN) CloseLogFile();
}

bool LogFileReaches(long long bytes) {
  struct stat status;
  return logFd != STDERR_FILENO && fstat(logFd, &status) == 0 && S_ISREG(status.st_mode) &&
         status.st_size >= bytes;
}

const char* RenameLogFile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) == 0 || errno == ENOENT) return nullptr;
  return std::strerror(errno);
}
