// The temporary is hidden (a leading dot) so that programs that follow a
// folder's files, such as telvorant-sync, never take it for a file of their
// own; a crash leaves at most such a temporary behind.
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
bool SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
  const int error = errno;
  close(descriptor);
  errno = error;
  return synced;
}

std::string TemporaryPattern(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
}

}  // namespace

bool ReplaceFileWhole(const std::string& path, std::string_view text) {
  std::string pattern = TemporaryPattern(path);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) return false;
  // mkostemp makes the file 0600; the file it replaces is meant for readers
  // (the umask is not asked: changing it would race other threads' files).
  const bool written = fchmod(descriptor, kReadableMode) == 0 && WriteAll(descriptor, text) &&
                       fsync(descriptor) == 0;
  int error = errno;
  close(descriptor);
  if (!written || rename(name.data(), path.c_str()) != 0) {
    error = written ? errno : error;
    unlink(name.data());
    errno = error;
    return false;
  }
  return SyncFolder(FolderOf(path));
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
