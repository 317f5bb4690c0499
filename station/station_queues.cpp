#include "station/station_queues.h"

#include <atomic>
#include <utility>

#include "station/station_ring.h"

namespace {

// Commands are few: an operator's clicks between two services.
constexpr size_t kCommandSlots = 256;
// Reports of some seconds of services, should the windows' thread be slow.
constexpr size_t kReportSlots = 512;

StationRing<StationCommand, kCommandSlots> Commands;
StationRing<StationReport, kReportSlots> Reports;
// Set when the windows were told of reports, cleared when they found none.
std::atomic<bool> WindowsTold{false};

}  // namespace

bool PushStationCommand(StationCommand command) {
  StationCommand* slot = Commands.Back();
  if (slot == nullptr) {
    return false;
  }
  *slot = std::move(command);
  Commands.Publish();
  return true;
}

bool TakeStationCommand(StationCommand& command) {
  StationCommand* slot = Commands.Front();
  if (slot == nullptr) {
    return false;
  }
  command = std::move(*slot);
  *slot = nullptr;
  Commands.Release();
  return true;
}

StationReport* NextStationReport() { return Reports.Back(); }

void PublishStationReport(const std::function<void()>& wake) {
  Reports.Publish();
  if (wake && !WindowsTold.exchange(true)) {
    wake();
  }
}

bool TakeStationReport(StationReport& report) {
  StationReport* slot = Reports.Front();
  if (slot == nullptr) {
    // A report published after this finds the note cleared and tells again.
    WindowsTold.store(false);
    slot = Reports.Front();
    if (slot == nullptr) {
      return false;
    }
  }
  report = std::move(*slot);
  slot->task = nullptr;
  Reports.Release();
  return true;
}

void DropStationQueues() {
  StationCommand command;
  while (TakeStationCommand(command)) {
  }
  StationReport report;
  while (TakeStationReport(report)) {
  }
  WindowsTold.store(false);
}
