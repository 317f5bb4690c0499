// SIGTERM, SIGHUP and SIGINT end the program as closing its windows does,
// without a question. The handler only notes the signal and wakes a screen
// renderer's wait through a pipe; the message loops act on the note, so every
// window goes through its own destruction outside any handler. A message
// posted from another thread wakes the wait through the same pipe.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/log/event_log.h"
#include "platform/window/window_core.h"

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t CaughtSignal = 0;
// Made once, by whichever thread needs it first; the handler reads the ends
// as atomics.
std::once_flag WakeupPipeMade;
std::atomic<int> WakeupReadEnd{-1};
std::atomic<int> WakeupWriteEnd{-1};
bool Ending = false;

void MakeWakeupPipe() {
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    WakeupReadEnd = ends[0];
    WakeupWriteEnd = ends[1];
  }
}

void WriteWakeup() {
  const int savedErrno = errno;
  const char byte = 0;
  // A full pipe wakes the wait as well.
  if (write(WakeupWriteEnd.load(), &byte, 1) < 0) {
  }
  errno = savedErrno;
}

void NoteSignal(int number) {
  // The first signal names the ending; later ones change nothing.
  if (CaughtSignal == 0) {
    CaughtSignal = number;
  }
  WriteWakeup();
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
  std::call_once(WakeupPipeMade, MakeWakeupPipe);
  return WakeupReadEnd.load();
}

void DrainTerminationWakeup() {
  char bytes[64];
  while (read(WakeupReadEnd.load(), bytes, sizeof bytes) > 0) {
  }
}

void WakeWindowsThread() {
  std::call_once(WakeupPipeMade, MakeWakeupPipe);
  WriteWakeup();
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
