// The program is started with posix_spawn; its exit is followed through a
// process descriptor, so that a child it left holding the output pipe open
// cannot keep the wait going.
#include "platform/process/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

using std::chrono::milliseconds;

constexpr size_t kLongestLine = 400;
// Reads of what is left in the pipe once the program has ended.
constexpr int kDrainReads = 64;
// Without a process descriptor (an old kernel) the exit is looked for this
// often.
constexpr milliseconds kExitLookPeriod{100};

struct Output {
  const std::function<void(const std::string&)>& outputLine;
  std::string partial;
};

void TakeOutput(Output& output, const char* bytes, size_t count) {
  output.partial.append(bytes, count);
  for (size_t end; (end = output.partial.find('\n')) != std::string::npos;) {
    output.outputLine(output.partial.substr(0, end));
    output.partial.erase(0, end + 1);
  }
  while (output.partial.size() > kLongestLine) {
    output.outputLine(output.partial.substr(0, kLongestLine));
    output.partial.erase(0, kLongestLine);
  }
}

// False at the end of the output or on an error.
bool ReadOutput(int fd, Output& output) {
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) TakeOutput(output, buffer, static_cast<size_t>(got));
  return got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
}

// What is there now, a bounded number of reads, without waiting.
void DrainOutput(int fd, Output& output) {
  char buffer[4096];
  for (int reads = 0; reads < kDrainReads; ++reads) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return;
    TakeOutput(output, buffer, static_cast<size_t>(got));
  }
}

struct Spawned {
  pid_t pid = -1;
  int output = -1;
  int error = 0;
};

Spawned Spawn(const std::string& program, char* const* argv) {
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
  spawned.error = posix_spawn(&spawned.pid, program.c_str(), &actions, &attributes, argv, environ);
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

struct Waited {
  bool exited = false;
  int status = 0;
};

void Reap(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Follows the program's output until it exits or `deadline` passes.
Waited Follow(const Spawned& spawned, std::chrono::steady_clock::time_point deadline,
              Output& output) {
  const int exitFd = static_cast<int>(syscall(SYS_pidfd_open, spawned.pid, 0));
  Waited waited;
  bool outputOpen = true;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd waits[2] = {{outputOpen ? spawned.output : -1, POLLIN, 0}, {exitFd, POLLIN, 0}};
    const milliseconds wait = exitFd >= 0 ? left : std::min(left, kExitLookPeriod);
    if (poll(waits, 2, static_cast<int>(wait.count())) < 0 && errno != EINTR) break;
    if ((waits[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      outputOpen = ReadOutput(spawned.output, output);
    }
    if (exitFd >= 0 ? (waits[1].revents & POLLIN) != 0
                    : waitpid(spawned.pid, &waited.status, WNOHANG) == spawned.pid) {
      waited.exited = true;
      if (exitFd >= 0) Reap(spawned.pid, waited.status);
      break;
    }
  }
  if (exitFd >= 0) close(exitFd);
  return waited;
}

}  // namespace

ProgramRunResult RunProgramToEnd(const std::string& program,
                                 const std::vector<std::string>& arguments, milliseconds limit,
                                 const std::function<void(const std::string& line)>& outputLine) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  const Spawned spawned = Spawn(program, argv.data());
  if (spawned.pid < 0) return {ProgramEnd::kNotStarted, spawned.error};
  Output output{outputLine, {}};
  Waited waited = Follow(spawned, std::chrono::steady_clock::now() + limit, output);
  if (!waited.exited) {
    // The group's leader is not reaped yet, so its group cannot be anyone's.
    kill(-spawned.pid, SIGKILL);
    Reap(spawned.pid, waited.status);
  }
  DrainOutput(spawned.output, output);
  if (!output.partial.empty()) outputLine(output.partial);
  close(spawned.output);
  if (!waited.exited) return {ProgramEnd::kKilledAtLimit, SIGKILL};
  if (WIFSIGNALED(waited.status)) return {ProgramEnd::kSignalled, WTERMSIG(waited.status)};
  return {ProgramEnd::kExited, WEXITSTATUS(waited.status)};
}

std::string ProgramEndText(const ProgramRunResult& result) {
  switch (result.end) {
    case ProgramEnd::kExited: return "exited with status " + std::to_string(result.code);
    case ProgramEnd::kSignalled: return std::string("ended by signal ") + strsignal(result.code);
    case ProgramEnd::kKilledAtLimit: return "killed at its time limit";
    case ProgramEnd::kNotStarted:
      return std::string("cannot be run: ") + std::strerror(result.code);
  }
  return "ended";
}
