// The hook runs in a process group of its own, so that a timeout kills what
// it started as well; its standard output and error share one pipe read
// until the hook exits, and its standard input is /dev/null.
#include "notify/command_hook.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "platform/log/event_log.h"

extern char** environ;

namespace {

constexpr int kLoggedOutputLines = 50;
constexpr size_t kLongestLoggedLine = 400;

struct OutputLog {
  std::string partial;
  int linesLogged = 0;
  bool cut = false;
};

void LogOutputLine(OutputLog& log, const std::string& line) {
  if (log.linesLogged < kLoggedOutputLines) {
    LogEvent(LogLevel::kInfo, "notify", "hook: %s", line.substr(0, kLongestLoggedLine).c_str());
  } else if (!log.cut) {
    LogEvent(LogLevel::kInfo, "notify", "hook: more output, not logged");
    log.cut = true;
  }
  ++log.linesLogged;
}

void TakeOutput(OutputLog& log, const char* bytes, size_t count) {
  log.partial.append(bytes, count);
  for (size_t end; (end = log.partial.find('\n')) != std::string::npos;) {
    LogOutputLine(log, log.partial.substr(0, end));
    log.partial.erase(0, end + 1);
  }
  if (log.partial.size() > kLongestLoggedLine) {
    LogOutputLine(log, log.partial);
    log.partial.clear();
  }
}

// False at the end of the output or on an error.
bool ReadOutput(int fd, OutputLog& log) {
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) TakeOutput(log, buffer, static_cast<size_t>(got));
  return got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
}

std::string StatusText(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("ended by signal ") + strsignal(WTERMSIG(status));
  return "ended";
}

struct Spawned {
  pid_t pid = -1;
  int output = -1;
  int error = 0;
};

Spawned Spawn(const std::string& command, char* const* argv) {
  Spawned spawned;
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    spawned.error = errno;
    return spawned;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  spawned.error = posix_spawn(&spawned.pid, command.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeEnds[1]);
  if (spawned.error != 0) {
    close(pipeEnds[0]);
    spawned.pid = -1;
    return spawned;
  }
  spawned.output = pipeEnds[0];
  fcntl(spawned.output, F_SETFL, O_NONBLOCK);
  return spawned;
}

// Reads what is there now, a bounded number of times, without waiting.
void DrainOutput(int fd, OutputLog& log) {
  char buffer[4096];
  for (int reads = 0; reads < 64; ++reads) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    TakeOutput(log, buffer, static_cast<size_t>(got));
  }
}

// Without a process descriptor (an old kernel) the exit is looked for this
// often.
constexpr std::chrono::milliseconds kExitLookPeriod{100};

struct Waited {
  bool exited = false;
  int status = 0;
};

// Follows the hook's output until it exits or `deadline` passes.
Waited Follow(const Spawned& spawned, std::chrono::steady_clock::time_point deadline,
              OutputLog& log) {
  const int exitFd = static_cast<int>(syscall(SYS_pidfd_open, spawned.pid, 0));
  Waited waited;
  bool outputOpen = true;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waits[2] = {{outputOpen ? spawned.output : -1, POLLIN, 0}, {exitFd, POLLIN, 0}};
    const auto wait = exitFd >= 0 ? left : std::min(left, kExitLookPeriod);
    if (poll(waits, 2, static_cast<int>(wait.count())) < 0 && errno != EINTR) break;
    if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      outputOpen = ReadOutput(spawned.output, log);
    }
    if (exitFd >= 0 ? (waits[1].revents & POLLIN) != 0
                    : waitpid(spawned.pid, &waited.status, WNOHANG) == spawned.pid) {
      waited.exited = true;
      if (exitFd >= 0) {
        while (waitpid(spawned.pid, &waited.status, 0) < 0 && errno == EINTR) {
        }
      }
      break;
    }
  }
  if (exitFd >= 0) close(exitFd);
  return waited;
}

}  // namespace

DeliveryResult RunCommandHook(const std::string& command, const Notice& notice,
                              std::chrono::milliseconds limit) {
  std::string event = NoticeEventName(notice.event);
  std::string channel = std::to_string(notice.channel);
  std::string text = DeliveredText(notice);
  std::string program = command;
  char* argv[] = {program.data(), event.data(), channel.data(), text.data(), nullptr};
  const Spawned spawned = Spawn(command, argv);
  if (spawned.pid < 0) {
    return {false, command + ": cannot be run: " + std::strerror(spawned.error)};
  }
  OutputLog log;
  Waited waited = Follow(spawned, std::chrono::steady_clock::now() + limit, log);
  if (!waited.exited) {
    // The group's leader is not reaped yet, so its group cannot be anyone's.
    kill(-spawned.pid, SIGKILL);
    while (waitpid(spawned.pid, &waited.status, 0) < 0 && errno == EINTR) {
    }
  }
  DrainOutput(spawned.output, log);
  if (!log.partial.empty()) LogOutputLine(log, log.partial);
  close(spawned.output);
  if (!waited.exited) {
    const std::string lasted = limit.count() % 1000 == 0
                                   ? std::to_string(limit.count() / 1000) + " s"
                                   : std::to_string(limit.count()) + " ms";
    return {false, command + ": still running after " + lasted + ": killed"};
  }
  if (WIFEXITED(waited.status) && WEXITSTATUS(waited.status) == 0) return {true, {}};
  return {false, command + ": " + StatusText(waited.status)};
}
