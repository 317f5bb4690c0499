// Read-only files by name: kind, size and identity from one fstat, reads at an
// offset with pread, so that no reader keeps a file position of its own.
#include "platform/files/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

ReadOnlyFileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return ReadOnlyFileKind::Regular;
  if (S_ISDIR(mode)) return ReadOnlyFileKind::Folder;
  if (S_ISFIFO(mode)) return ReadOnlyFileKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return ReadOnlyFileKind::Device;
  return ReadOnlyFileKind::Other;
}

}  // namespace

bool OpenReadOnlyFile(const char* path, ReadOnlyFile& file, std::string* problem) {
  file = ReadOnlyFile{};
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat facts {};
  if (descriptor < 0 || fstat(descriptor, &facts) != 0) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    if (descriptor >= 0) {
      close(descriptor);
    }
    return false;
  }
  file.descriptor = descriptor;
  file.kind = KindOf(facts.st_mode);
  file.size =
      file.kind == ReadOnlyFileKind::Regular ? static_cast<std::uint64_t>(facts.st_size) : 0;
  file.device = static_cast<std::uint64_t>(facts.st_dev);
  file.inode = static_cast<std::uint64_t>(facts.st_ino);
  return true;
}

long long ReadFileAt(const ReadOnlyFile& file, std::uint64_t offset, char* buffer,
                     std::size_t count) {
  if (file.kind != ReadOnlyFileKind::Regular) {
    return -1;
  }
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got =
        pread(file.descriptor, buffer + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

void CloseReadOnlyFile(ReadOnlyFile& file) {
  if (file.descriptor >= 0) {
    close(file.descriptor);
  }
  file.descriptor = -1;
}
