/*
 * Turns SIGTERM and SIGINT into a flag that the program polls: the handler only sets it, and waits
 * are cut into short slices that test it between sleeps.
 */
#include "sync/stop_signal.h"

#include <csignal>
#include <ctime>

namespace {

constexpr int kWaitSliceMilliseconds = 50;

volatile std::sig_atomic_t stopAsked = 0;

void AskToStop(int) { stopAsked = 1; }

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = AskToStop;
  sigemptyset(&action.sa_mask);
  // Restarted system calls: a batch under way is finished, not torn.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool StopRequested() { return stopAsked != 0; }

void WaitUnlessStopped(int milliseconds) {
  // A wait of 1000 ms takes at most 20 slices.
  for (int waited = 0; waited < milliseconds && !StopRequested();
       waited += kWaitSliceMilliseconds) {
    const timespec slice{0, kWaitSliceMilliseconds * 1000000L};
    nanosleep(&slice, nullptr);
  }
}
