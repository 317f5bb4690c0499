// SIGTERM, SIGHUP and SIGINT end the program as closing its windows does,
// without a question. The handler only notes the signal and wakes a screen
// renderer's wait through a pipe; the message loops act on the note, so every
// window goes through its own destruction outside any handler.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/log/event_log.h"
#include "platform/window/window_core.h"

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t CaughtSignal = 0;
int WakeupPipe[2] = {-1, -1};
bool Ending = false;

void NoteSignal(int number) {
  // The first signal names the ending; later ones change nothing.
  if (CaughtSignal == 0) {
    CaughtSignal = number;
  }
  const int savedErrno = errno;
  const char byte = 0;
  // A full pipe wakes the wait as well.
  if (write(WakeupPipe[1], &byte, 1) < 0) {
  }
  errno = savedErrno;
}

const char* SignalName(int number) {
  switch (number) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "SIGINT";
  }
}

}  // namespace

int TerminationWakeupDescriptor() {
  if (WakeupPipe[0] < 0 && pipe2(WakeupPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    WakeupPipe[0] = -1;
    WakeupPipe[1] = -1;
  }
  return WakeupPipe[0];
}

void DrainTerminationWakeup() {
  char bytes[64];
  while (read(WakeupPipe[0], bytes, sizeof bytes) > 0) {
  }
}

void QuitOnTerminationSignals() {
  TerminationWakeupDescriptor();
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // The serial and file code is not written for EINTR; the wait is woken by
  // the pipe instead.
  action.sa_flags = SA_RESTART;
  for (const int number : kTerminationSignals) {
    sigaction(number, &action, nullptr);
  }
}

bool TerminationSignalCaught() { return CaughtSignal != 0; }

const char* TerminationSignalName() {
  return CaughtSignal != 0 ? SignalName(CaughtSignal) : nullptr;
}

void EndOnTerminationSignal() {
  if (CaughtSignal == 0 || Ending) {
    return;
  }
  Ending = true;
  LogEvent(LogLevel::kInfo, "exit", "%s: closing every window without asking",
           SignalName(CaughtSignal));
  // Owners come before the windows they own, and take them along.
  const std::vector<HWND> windows = TopLevelWindowList();
  for (HWND window : windows) {
    if (IsWindow(window)) {
      DestroyWindow(window);
    }
  }
}
