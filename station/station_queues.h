// The two queues between the windows and the station, and the note that the
// windows have been told of reports waiting.
#pragma once

#include <functional>

#include "station/station.h"

// Commands, windows to station. False when the queue is full.
bool PushStationCommand(StationCommand command);
bool TakeStationCommand(StationCommand& command);

// The free report slot to fill, or null when the queue is full.
StationReport* NextStationReport();
// Hands the filled slot to the windows; tells them through `wake` when they
// have not been told since they last found the queue empty.
void PublishStationReport(const std::function<void()>& wake);

// Empties both queues; only while no station thread runs.
void DropStationQueues();
