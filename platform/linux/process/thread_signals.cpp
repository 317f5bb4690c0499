#include "platform/process/thread_signals.h"

#include <pthread.h>

#include <csignal>

void KeepTerminationSignalsOffThisThread() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
