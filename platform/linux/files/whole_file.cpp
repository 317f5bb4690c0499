// The temporary is hidden (a leading dot) so that programs that follow a
// folder's files, such as telvorant-sync, never take it for a file of their
// own; a crash leaves at most such a temporary behind.
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "platform/files/folder_of.h"

namespace {

constexpr mode_t kReadableMode = 0644;

bool WriteAll(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(descriptor, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = ENOSPC;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

// A file system that cannot flush a folder says so with EINVAL.
bool SyncFolder(int folder) { return fsync(folder) == 0 || errno == EINVAL; }

// The longest name a folder entry can have.
constexpr size_t kNameMax = 255;
constexpr char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// ".name.XXXXXX", the name cut so that the whole stays a name the folder
// takes, whatever length the file's own name has.
std::string TemporaryName(std::string_view name, uint64_t bits) {
  std::string temporary = ".";
  temporary += name.substr(0, kNameMax - 8);
  temporary += '.';
  for (int letter = 0; letter < 6; ++letter, bits /= sizeof kSuffixLetters - 1) {
    temporary += kSuffixLetters[bits % (sizeof kSuffixLetters - 1)];
  }
  return temporary;
}

// A new temporary in the folder, opened for writing; -1 with errno set.
int CreateTemporary(int folder, std::string_view name, std::string& temporary) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, 0) != sizeof bits) return -1;
    temporary = TemporaryName(name, bits);
    const int descriptor = openat(folder, temporary.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kReadableMode);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// Written and renamed relative to the open folder, so that only the folder's
// path, never the temporary's, must fit the system's path limit.
bool ReplaceInFolder(int folder, std::string_view name, std::string_view text) {
  const std::string target(name);
  std::string temporary;
  const int descriptor = CreateTemporary(folder, name, temporary);
  if (descriptor < 0) return false;
  // The mode at creation is narrowed by the umask; the file is meant for
  // readers (the umask is not asked: changing it would race other threads).
  const bool written = fchmod(descriptor, kReadableMode) == 0 && WriteAll(descriptor, text) &&
                       fsync(descriptor) == 0;
  int error = errno;
  close(descriptor);
  if (!written || renameat(folder, temporary.c_str(), folder, target.c_str()) != 0) {
    error = written ? errno : error;
    unlinkat(folder, temporary.c_str(), 0);
    errno = error;
    return false;
  }
  return SyncFolder(folder);
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::string_view text) {
  const size_t slash = path.rfind('/');
  const std::string_view name =
      slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  if (name.empty()) {
    errno = EISDIR;
    return false;
  }
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const bool replaced = ReplaceInFolder(folder, name, text);
  const int error = errno;
  close(folder);
  errno = error;
  return replaced;
}

bool ReadFileWhole(const std::string& path, std::string& text) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) return false;
  struct stat facts {};
  const bool known = fstat(descriptor, &facts) == 0;
  if (!known || !S_ISREG(facts.st_mode)) {
    const int error = known ? EINVAL : errno;
    close(descriptor);
    errno = error;
    return false;
  }
  text.clear();
  char buffer[8192];
  for (;;) {
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      const int error = errno;
      close(descriptor);
      errno = error;
      return false;
    }
    if (count == 0) break;
    text.append(buffer, static_cast<size_t>(count));
  }
  close(descriptor);
  return true;
}
