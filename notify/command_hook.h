// The command hook: the configured program run with the event's name, the
// channel number (0 for none) and the text as its three arguments, never
// through a shell. What it writes goes to the event log (its first 50 lines).
#pragma once

#include <chrono>
#include <string>

#include "notify/notice.h"

// Delivered when the program exits with status 0 within `limit`; a program
// still running then is killed with everything it started.
DeliveryResult RunCommandHook(const std::string& command, const Notice& notice,
                              std::chrono::milliseconds limit);
