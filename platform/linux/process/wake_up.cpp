// Linux: the standard library's semaphore, whose give is an atomic add and,
// with a waiter, one futex call.
#include "platform/process/wake_up.h"

#include <chrono>
#include <semaphore>

namespace {

using Semaphore = std::counting_semaphore<>;

Semaphore& Of(void* system) { return *static_cast<Semaphore*>(system); }

}  // namespace

WakeUp::WakeUp() : system_(new Semaphore(0)) {}

WakeUp::~WakeUp() { delete &Of(system_); }

void WakeUp::Give(LONG count) { Of(system_).release(count); }

void WakeUp::Take() { Of(system_).acquire(); }

bool WakeUp::TakeWithin(DWORD milliseconds) {
  return Of(system_).try_acquire_for(std::chrono::milliseconds(milliseconds));
}
