// The simulator's controls: powering the card up, plugging it in and out,
// its faults, and the batteries as tests and the curious see them.
#include "sim/station_simulator.h"

#include "platform/clock/clock.h"
#include "sim/station_card.h"

StationCard SimStation;

namespace {

bool IsChannel(int channel) {
  return channel >= 1 && channel <= kSimChannelCount;
}

}  // namespace

void ResetStationSimulator(const SimOptions& options) {
  SimStation.present = options.cardPresent;
  SimStation.cyclesUntilUnplug = -1;
  // Set off directly, without bringing the batteries up to now as SwitchOffAllSources does: the
  // old cells are replaced just below.
  SimStation.sources = {};
  SimStation.leads = options.leads;
  ClearSimRegisterWrites();
  InstallBatteries(options.cells, SteadyClockMilliseconds());
  PowerUpCardRegisters();
  PowerUpCardBus();
  SeedFaultGenerators(options.faults);
}

void SimUnplug() {
  SimStation.present = false;
  SimStation.cyclesUntilUnplug = -1;
  // Each battery is brought up to now before its current goes to zero, so the charge driven in
  // until the unplug still counts.
  SwitchOffAllSources();
}

void SimReplug() {
  // A card already plugged in keeps its registers and its place in a word.
  if (SimStation.present) {
    return;
  }
  SimStation.present = true;
  PowerUpCardRegisters();
  PowerUpCardBus();
}

void SimUnplugAfterCycles(long long cycles) {
  // Any negative count cancels a planned unplug; 0 is still a plan, for the very next rising edge.
  SimStation.cyclesUntilUnplug = cycles < 0 ? -1 : cycles;
}

void SetSimFaults(const SimFaults& faults) {
  // Restarts all three random streams, even with an unchanged seed.
  SeedFaultGenerators(faults);
}

SimBatteryReading SimBatteryState(int channel) {
  if (!IsChannel(channel)) {
    return SimBatteryReading{};
  }
  AdvanceBattery(channel, SteadyClockMilliseconds());
  const Battery& battery = SimStation.batteries[channel - 1];
  return SimBatteryReading{
      .stateOfCharge = battery.stateOfCharge,
      .polarisationMillivolts = battery.polarisationMillivolts,
      .currentMilliamps = SimStation.sources[channel - 1].milliamps,
      .openCircuitMillivolts = OpenCircuitMillivolts(battery.stateOfCharge),
      .terminalMillivolts = TerminalMillivolts(channel),
      .chargeMilliampHours = battery.chargeMilliampHours,
      .capacityMilliampHours = battery.cell.capacityMilliampHours,
  };
}

void SetSimBattery(int channel, double stateOfCharge, double polarisationMillivolts) {
  if (!IsChannel(channel)) {
    return;
  }
  // Settles the elapsed time on the old state; otherwise the next advance would apply it to the
  // new one.
  AdvanceBattery(channel, SteadyClockMilliseconds());
  Battery& battery = SimStation.batteries[channel - 1];
  battery.stateOfCharge = ClampedStateOfCharge(stateOfCharge);
  battery.polarisationMillivolts = polarisationMillivolts;
}

void FreezeSimBattery(int channel, bool frozen) {
  if (!IsChannel(channel)) {
    return;
  }
  // Catches up under the old flag: time before a freeze still counts, and time spent frozen is not
  // made up on release.
  AdvanceBattery(channel, SteadyClockMilliseconds());
  SimStation.batteries[channel - 1].frozen = frozen;
}

void PinSimCellVoltage(int channel, double millivolts) {
  if (!IsChannel(channel)) {
    return;
  }
  // The battery's charge and polarisation stay untouched, so a release goes back to the modelled
  // voltage.
  Battery& battery = SimStation.batteries[channel - 1];
  battery.voltagePinned = true;
  battery.pinnedMillivolts = millivolts;
}

void ReleaseSimCellVoltage(int channel) {
  if (IsChannel(channel)) {
    SimStation.batteries[channel - 1].voltagePinned = false;
  }
}
