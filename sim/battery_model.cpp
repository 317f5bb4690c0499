// The cell on each channel: open-circuit voltage over state of charge for a
// lithium-ion cell, a series resistance and one RC pair for polarisation.
// The current is constant between setpoint changes, so the state is brought
// forward exactly (charge by the current times the time, the RC pair by its
// exponential) whenever the current changes or a reading is taken. Beside the
// state, a coulomb counter adds up what the source drove in, full cell or not.
#include <array>
#include <cmath>

#include "sim/station_card.h"

namespace {

struct OcvPoint {
  double stateOfCharge;
  double millivolts;
};

// A typical lithium-ion cell at rest, 3.0 V empty to 4.2 V full.
constexpr std::array<OcvPoint, 12> kOpenCircuitCurve = {{
    {0.00, 3000.0},
    {0.05, 3300.0},
    {0.10, 3450.0},
    {0.20, 3550.0},
    {0.30, 3620.0},
    {0.40, 3670.0},
    {0.50, 3720.0},
    {0.60, 3780.0},
    {0.70, 3860.0},
    {0.80, 3950.0},
    {0.90, 4060.0},
    {1.00, 4200.0},
}};

constexpr double kMillisecondsPerHour = 3600.0 * 1000.0;

}  // namespace

double ClampedStateOfCharge(double stateOfCharge) {
  if (stateOfCharge < 0.0) {
    return 0.0;
  }
  return stateOfCharge > 1.0 ? 1.0 : stateOfCharge;
}

double OpenCircuitMillivolts(double stateOfCharge) {
  const double soc = ClampedStateOfCharge(stateOfCharge);
  for (std::size_t i = 1; i < kOpenCircuitCurve.size(); ++i) {
    const OcvPoint& low = kOpenCircuitCurve[i - 1];
    const OcvPoint& high = kOpenCircuitCurve[i];
    if (soc <= high.stateOfCharge) {
      const double share = (soc - low.stateOfCharge) / (high.stateOfCharge - low.stateOfCharge);
      return low.millivolts + share * (high.millivolts - low.millivolts);
    }
  }
  return kOpenCircuitCurve.back().millivolts;
}

void AdvanceBattery(int channel, long long nowMilliseconds) {
  Battery& battery = SimStation.batteries[channel - 1];
  const long long passed = nowMilliseconds - battery.updatedAtMilliseconds;
  battery.updatedAtMilliseconds = nowMilliseconds;
  if (passed <= 0) {
    return;
  }
  const double milliamps = SimStation.sources[channel - 1].milliamps;
  const auto milliseconds = static_cast<double>(passed);
  battery.chargeMilliampHours += milliamps * milliseconds / kMillisecondsPerHour;
  if (battery.frozen) {
    return;
  }
  SimCell& cell = battery.cell;
  if (cell.capacityMilliampHours > 0.0) {
    const double before = battery.stateOfCharge;
    battery.stateOfCharge = ClampedStateOfCharge(
        battery.stateOfCharge +
        milliamps * milliseconds / kMillisecondsPerHour / cell.capacityMilliampHours);
    // A full cycle moves twice the capacity through the cell.
    const double moved = std::fabs(battery.stateOfCharge - before) * cell.capacityMilliampHours;
    cell.capacityMilliampHours -= cell.fadePerFullCycle * moved / 2.0;
  }
  const double settled = milliamps * cell.polarisationOhms;
  const double timeConstantMs = cell.polarisationOhms * cell.polarisationFarads * 1000.0;
  if (timeConstantMs <= 0.0) {
    battery.polarisationMillivolts = settled;
    return;
  }
  const double decay = std::exp(-milliseconds / timeConstantMs);
  battery.polarisationMillivolts = settled + (battery.polarisationMillivolts - settled) * decay;
}

double TerminalMillivolts(int channel) {
  const Battery& battery = SimStation.batteries[channel - 1];
  if (battery.voltagePinned) {
    return battery.pinnedMillivolts;
  }
  const double milliamps = SimStation.sources[channel - 1].milliamps;
  return OpenCircuitMillivolts(battery.stateOfCharge) + milliamps * battery.cell.seriesOhms +
         battery.polarisationMillivolts;
}

void InstallBatteries(const std::array<SimCell, kSimChannelCount>& cells,
                      long long nowMilliseconds) {
  for (int channel = 1; channel <= kSimChannelCount; ++channel) {
    Battery& battery = SimStation.batteries[channel - 1];
    battery = Battery{};
    battery.cell = cells[channel - 1];
    battery.stateOfCharge = ClampedStateOfCharge(battery.cell.stateOfCharge);
    battery.updatedAtMilliseconds = nowMilliseconds;
  }
}
