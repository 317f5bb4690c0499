// Windows ends a program through its console handler or the window's own
// messages, never by a signal to a thread: nothing to keep off.
#include "platform/process/thread_signals.h"

void KeepTerminationSignalsOffThisThread() {}
