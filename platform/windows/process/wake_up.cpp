// Windows: a semaphore of the system's, its count as high as a LONG goes.
#include "platform/process/wake_up.h"

#include <climits>

WakeUp::WakeUp() : system_(CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr)) {}

WakeUp::~WakeUp() { CloseHandle(system_); }

void WakeUp::Give(LONG count) { ReleaseSemaphore(system_, count, nullptr); }

void WakeUp::Take() { WaitForSingleObject(system_, INFINITE); }

bool WakeUp::TakeWithin(DWORD milliseconds) {
  return WaitForSingleObject(system_, milliseconds) == WAIT_OBJECT_0;
}
