// Opened without blocking and looked at before anything is read or written:
// an open of a FIFO would otherwise wait for the other end.
#include "platform/files/transfer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr mode_t kSharedMode = 0666;  // less the umask
constexpr mode_t kPrivateMode = 0600;

// Why a file that opened cannot be read or written whole, or empty.
std::string RefusalOf(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(status.st_mode)) return "not a regular file";
  return {};
}

bool WriteWhole(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(count);
  }
  return true;
}

// The whole file from its start; false with errno set.
bool ReadWhole(int fd, std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = read(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    done += static_cast<size_t>(count);
  }
  bytes.resize(done);
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool ReadTransferFile(const char* path, std::uint64_t largest, std::string& bytes,
                      std::string& problem) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    problem = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  problem = RefusalOf(status);
  if (problem.empty() && static_cast<std::uint64_t>(status.st_size) > largest) {
    problem = "larger than " + std::to_string(largest / (1024 * 1024)) + " MiB";
  }
  if (problem.empty()) {
    bytes.resize(static_cast<size_t>(status.st_size));
    if (!ReadWhole(fd, bytes)) problem = std::strerror(errno);
  }
  close(fd);
  return problem.empty();
}

bool WriteTransferFile(const char* path, const std::string& guarded, const char* guardedWhat,
                       const std::string& bytes, std::string& problem) {
  struct stat kept {};
  const bool guarding = !guarded.empty() && stat(guarded.c_str(), &kept) == 0;
  // Without a reader a FIFO refuses a non-blocking open with ENXIO.
  const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kSharedMode);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    problem = errno == ENXIO ? "not a regular file" : std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  problem = RefusalOf(status);
  if (problem.empty() && guarding && SameFile(status, kept)) {
    problem = std::string("it is ") + guardedWhat + " itself";
  }
  if (problem.empty() && (ftruncate(fd, 0) != 0 || !WriteWhole(fd, bytes))) {
    problem = std::strerror(errno);
  }
  if (close(fd) != 0 && problem.empty()) problem = std::strerror(errno);
  return problem.empty();
}

bool WriteNewPrivateFile(const std::filesystem::path& path, const std::string& bytes) {
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateMode);
  if (fd < 0) return false;
  bool written = WriteWhole(fd, bytes);
  int error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(path.c_str());
    errno = error;
  }
  return written;
}
