// The engine's sinks on the station: each report goes into the windows'
// queue as it is made, in the order made, its texts copied into the slot.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win_types.h"
#include "station/station.h"

// Puts the report sinks, the file sink and the run-state report into the
// engine's slots and keeps the run records.
void InstallStationSinks(std::function<void()> wakeWindows, KeepRunStateProc keepRunState);

void ReportStatus(const char* message);
void ReportHalt(int16_t channel);
void ReportPassTime(DWORD time);
