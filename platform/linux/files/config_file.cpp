#include "platform/files/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr mode_t kOthersBits = S_IRWXG | S_IRWXO;

ConfigFile Failed(std::string problem) {
  ConfigFile file;
  file.state = ConfigFileState::kFailed;
  file.problem = std::move(problem);
  return file;
}

}  // namespace

ConfigFile ReadConfigFile(const std::string& path, std::size_t largest) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return errno == ENOENT ? ConfigFile{} : Failed(std::strerror(errno));
  }
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return Failed("not a regular file");
  }
  ConfigFile file;
  file.state = ConfigFileState::kRead;
  file.ownedByOther = status.st_uid != geteuid();
  file.openToOthers = (status.st_mode & kOthersBits) != 0;
  file.mode = status.st_mode & 07777;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      return Failed(std::strerror(error));
    }
    if (file.text.size() + static_cast<size_t>(got) > largest) {
      close(fd);
      return Failed("larger than " + std::to_string(largest / 1024) + " KiB");
    }
    file.text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return file;
}
