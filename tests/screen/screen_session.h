// A private X display for the screen tests: an Xvfb of their own, the tools
// that act as the operator on it (xdotool) and keep screenshots (import), each
// run while the program's message loop goes on, so the windows stay live.
// Every wait is bounded by a number of loop passes, never by a time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/window.h"

// A program of that name on PATH.
inline bool ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  size_t start = 0;
  while (start <= folders.size()) {
    const size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// The tools the screen tests need that are not installed, blank-separated.
inline std::string MissingScreenTools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xdotool", "import"}) {
    if (!ProgramOnPath(tool)) {
      missing += std::string(missing.empty() ? "" : " ") + tool;
    }
  }
  return missing;
}

// Starts a program from PATH; with `quiet` its output goes nowhere. It is
// stopped when the test process ends, however that happens. -1 when it
// cannot be started.
inline pid_t StartProgram(const std::vector<std::string>& arguments, bool quiet) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) {
    return child;
  }
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) {
    _exit(127);
  }
  if (quiet) {
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    dup2(nowhere, STDERR_FILENO);
  }
  execvp(argv[0], argv.data());
  _exit(127);
}

inline void IgnoreTimer(HWND, UINT, UINT_PTR, DWORD) {}

// How many passes of the message loop a wait may take: with the 10 ms pump
// timer well over a minute, so only a hang reaches it.
inline constexpr int kMaxPumpPasses = 8000;

// Runs the message loop until `done` holds or the passes run out; a thread
// timer keeps the loop turning when nothing else happens.
inline bool PumpUntil(const std::function<bool()>& done) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, IgnoreTimer);
  bool reached = done();
  for (int pass = 0; pass < kMaxPumpPasses && !reached; ++pass) {
    MSG message{};
    if (GetMessageA(&message, nullptr, 0, 0) == 0) {
      break;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
    reached = done();
  }
  KillTimer(nullptr, timer);
  return reached;
}

// True when the child ended with status 0; it is waited for once.
inline bool ChildSucceeded(pid_t child, bool* ended) {
  int status = 0;
  const pid_t result = waitpid(child, &status, WNOHANG);
  if (result == 0) {
    *ended = false;
    return false;
  }
  *ended = true;
  return result == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a tool to its end while the message loop goes on; true when it
// succeeded.
inline bool RunWhilePumping(const std::vector<std::string>& arguments, bool quiet = false) {
  const pid_t child = StartProgram(arguments, quiet);
  if (child < 0) {
    return false;
  }
  bool ended = false;
  bool succeeded = false;
  PumpUntil([&] {
    succeeded = ChildSucceeded(child, &ended);
    return ended;
  });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return succeeded;
}

// An Xvfb of the test's own on the first free display, named in DISPLAY
// while it runs.
class PrivateDisplay {
 public:
  PrivateDisplay() = default;
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  ~PrivateDisplay() { Stop(); }

  // False (and a reason) when the server did not start. Servers that start
  // at the same time may both take the first free display, so the tests start
  // theirs one at a time.
  bool Start(std::string* problem) {
    const int startLock = open("/tmp/telvorant-screen-xvfb.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (startLock >= 0) {
      flock(startLock, LOCK_EX);
    }
    const bool started = StartServer(problem);
    if (startLock >= 0) {
      close(startLock);
    }
    return started;
  }

  void Stop() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }

 private:
  bool StartServer(std::string* problem) {
    int ready[2];
    if (pipe(ready) != 0) {
      *problem = "no pipe for Xvfb";
      return false;
    }
    fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    server_ = StartProgram({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0",
                            "1024x768x24", "-nolisten", "tcp"},
                           true);
    close(ready[1]);
    std::string number;
    ReadDisplayNumber(ready[0], &number);
    close(ready[0]);
    if (server_ < 0 || number.empty()) {
      *problem = "Xvfb did not start";
      Stop();
      return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }

  // Xvfb writes its display number and a line break once clients may connect.
  static void ReadDisplayNumber(int descriptor, std::string* number) {
    constexpr int kMaxPolls = 600;  // of 100 ms each
    for (int i = 0; i < kMaxPolls; ++i) {
      pollfd readable{descriptor, POLLIN, 0};
      if (poll(&readable, 1, 100) <= 0) {
        continue;
      }
      char c = 0;
      if (read(descriptor, &c, 1) != 1) {
        return;
      }
      if (c == '\n') {
        return;
      }
      *number += c;
    }
  }

  pid_t server_ = -1;
};

// The folder the screenshots are kept in, below the test's working folder
// (the build tree), made when missing.
inline std::string ScreenArtifactFolder() {
  char here[4096];
  const std::string folder =
      std::string(getcwd(here, sizeof here) != nullptr ? here : ".") + "/screen-artifacts";
  mkdir(folder.c_str(), 0755);
  return folder;
}

// Keeps a screenshot of the whole screen; the path is printed for whoever
// reads the test's output.
inline bool KeepScreenshot(const std::string& name) {
  const std::string path = ScreenArtifactFolder() + "/" + name;
  const bool kept = RunWhilePumping({"import", "-window", "root", path});
  if (kept) {
    std::printf("screenshot: %s\n", path.c_str());
  }
  return kept;
}
