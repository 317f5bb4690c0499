// WinExec: finding the program of a command line and starting it with exec,
// never through a shell, so no text of the line can run a command.
//
// The program is started from a short-lived middle process that exits at
// once and is reaped here: the program itself then belongs to init, so it
// never stays a zombie of ours and the caller's own children and SIGCHLD
// handling are left alone. A close-on-exec pipe brings back exec's error.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"
#include "platform/text/ascii_case.h"
#include "platform/process/process.h"

namespace {

constexpr std::string_view kExeEnding = ".exe";
// Descriptors marked close-on-exec one by one where close_range is missing.
constexpr rlim_t kLargestDescriptorScan = 65536;

struct FoundProgram {
  std::string path;  // empty when not found
  UINT failure;
};

bool EndsWithExe(std::string_view name) {
  if (name.size() <= kExeEnding.size()) return false;
  return SameWithoutCase(name.substr(name.size() - kExeEnding.size()), kExeEnding);
}

bool IsFile(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string ExecutableFolder() {
  char link[4096];
  const ssize_t length = readlink("/proc/self/exe", link, sizeof link - 1);
  if (length <= 0) return {};
  return FolderOf(std::string(link, static_cast<size_t>(length)));
}

// Beside the executable, then PATH; an empty PATH entry (the current folder)
// is not searched.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  if (std::string own = ExecutableFolder(); !own.empty()) folders.push_back(own);
  const char* path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "" : path;
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    if (const std::string_view folder = rest.substr(0, colon); !folder.empty()) {
      folders.emplace_back(folder);
    }
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  return folders;
}

// The name as written, then without ".exe".
std::vector<std::string> CandidateNames(const std::string& name) {
  std::vector<std::string> names{name};
  if (EndsWithExe(name)) names.push_back(name.substr(0, name.size() - kExeEnding.size()));
  return names;
}

FoundProgram FindProgram(const std::string& name) {
  const std::vector<std::string> names = CandidateNames(name);
  if (name.find('/') != std::string::npos) {
    for (const std::string& candidate : names) {
      if (IsFile(candidate)) return {candidate, 0};
    }
    return {{}, IsFolder(FolderOf(name)) ? kExecFileNotFound : kExecPathNotFound};
  }
  const std::vector<std::string> folders = SearchFolders();
  for (const std::string& candidate : names) {
    for (const std::string& folder : folders) {
      std::string path = folder + "/" + candidate;
      if (IsFile(path)) return {path, 0};
    }
  }
  return {{}, kExecFileNotFound};
}

UINT ResultForExecError(int error) {
  switch (error) {
    case ENOENT:
      return kExecFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kExecPathNotFound;
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case E2BIG:
      return kExecOutOfResources;
    default:
      return kExecBadFormat;
  }
}

void Report(int reportPipe, int error) {
  while (write(reportPipe, &error, sizeof error) < 0 && errno == EINTR) {
  }
}

// In the started program before exec: only async-signal-safe calls. Signals
// come back to their defaults and every descriptor but 0, 1 and 2 closes at
// exec.
[[noreturn]] void RunProgram(int reportPipe, char* const* argv, rlim_t descriptorLimit) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  for (int number = 1; number < NSIG; ++number) {
    sigaction(number, &standard, nullptr);
  }
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (rlim_t fd = 3; fd < descriptorLimit; ++fd) {
      fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    }
  }
  execve(argv[0], argv, environ);
  Report(reportPipe, errno);
  _exit(127);
}

[[noreturn]] void RunMiddle(int reportPipe, char* const* argv, rlim_t descriptorLimit) {
  const pid_t program = fork();
  if (program == 0) RunProgram(reportPipe, argv, descriptorLimit);
  if (program < 0) Report(reportPipe, errno);
  _exit(0);
}

rlim_t DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur > kLargestDescriptorScan) {
    return kLargestDescriptorScan;
  }
  return limit.rlim_cur;
}

UINT Start(const std::string& program, const std::string* argument) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  if (argument != nullptr) argv.push_back(const_cast<char*>(argument->c_str()));
  argv.push_back(nullptr);
  const rlim_t descriptorLimit = DescriptorLimit();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return kExecOutOfResources;
  const pid_t middle = fork();
  if (middle == 0) RunMiddle(report[1], argv.data(), descriptorLimit);
  close(report[1]);
  if (middle < 0) {
    close(report[0]);
    return kExecOutOfResources;
  }
  int error = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  return got == static_cast<ssize_t>(sizeof error) ? ResultForExecError(error) : kExecStarted;
}

}  // namespace

UINT WinExec(LPCSTR commandLine, UINT) {
  const std::string line = commandLine == nullptr ? "" : commandLine;
  const size_t blank = line.find(' ');
  const std::string name = line.substr(0, blank);
  if (name.empty()) return kExecFileNotFound;
  const FoundProgram found = FindProgram(name);
  if (found.path.empty()) return found.failure;
  if (blank == std::string::npos) return Start(found.path, nullptr);
  const std::string argument = line.substr(blank + 1);
  return Start(found.path, &argument);
}
