// The cells kept across a restart of the program: one line a channel with its
// state of charge, its capacity as it has aged and its polarisation, written
// whole, beside nothing the card itself holds.
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>

#include "platform/clock/clock.h"
#include "platform/files/whole_file.h"
#include "platform/log/event_log.h"
#include "sim/station_card.h"
#include "sim/station_simulator.h"

namespace {

// Real milliseconds between two writes while the converter is read.
constexpr DWORD kRewriteInterval = 5000;

std::string CellFile;
DWORD WrittenAtTicks = 0;
bool WriteFailed = false;

std::string CellsText() {
  std::string text = "# Telvorant's simulated cells, kept across restarts\n";
  for (int channel = 1; channel <= kSimChannelCount; ++channel) {
    const Battery& battery = SimStation.batteries[channel - 1];
    char line[160];
    std::snprintf(line, sizeof line, "cell%d soc=%.9f capacity=%.6f polarisation=%.6f\n", channel,
                  battery.stateOfCharge, battery.cell.capacityMilliampHours,
                  battery.polarisationMillivolts);
    text += line;
  }
  return text;
}

void TakeCellLine(const std::string& line) {
  int channel = 0;
  double soc = 0.0;
  double capacity = 0.0;
  double polarisation = 0.0;
  if (std::sscanf(line.c_str(), "cell%d soc=%lf capacity=%lf polarisation=%lf", &channel, &soc,
                  &capacity, &polarisation) != 4 ||
      channel < 1 || channel > kSimChannelCount || !(capacity > 0.0)) {
    return;
  }
  Battery& battery = SimStation.batteries[channel - 1];
  battery.stateOfCharge = ClampedStateOfCharge(soc);
  battery.cell.capacityMilliampHours = capacity;
  battery.polarisationMillivolts = polarisation;
}

void WriteCells() {
  const long long now = SteadyClockMilliseconds();
  for (int channel = 1; channel <= kSimChannelCount; ++channel) {
    AdvanceBattery(channel, now);
  }
  WrittenAtTicks = GetTickCount();
  const bool written = ReplaceFileWhole(CellFile, CellsText());
  if (!written && !WriteFailed) {
    LogEvent(LogLevel::kWarning, "sim", "%s: cannot be written (%s)", CellFile.c_str(),
             std::strerror(errno));
  }
  WriteFailed = !written;
}

}  // namespace

void KeepSimCellsIn(const std::string& path) {
  CellFile = path;
  WriteFailed = false;
  std::string text;
  if (path.empty() || !ReadFileWhole(path, text)) return;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    TakeCellLine(text.substr(at, end - at));
    at = end + 1;
  }
  WrittenAtTicks = GetTickCount();
}

void RememberSimCells() {
  if (!CellFile.empty()) WriteCells();
}

void RememberSimCellsWhenDue() {
  if (!CellFile.empty() && GetTickCount() - WrittenAtTicks >= kRewriteInterval) WriteCells();
}
