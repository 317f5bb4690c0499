// The station simulator: a software interface card with ten battery channels
// behind a serial port's modem lines. It is the card's side of the wire, built
// from the hardware's description alone, and plugs in as a port device.
//
// Everything here is program-wide: one card with its registers and batteries,
// which outlives the port handles through which the host talks to it.
//
// What a measurement shows: a channel whose source drives I mA into a cell
// with terminal voltage V reads i = I and Uc = Uw = V, to the converter's
// 1.25 mV step (noise off). With V pinned on a whole step and a round current
// such as 500 mA, every reading is exact.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kSimChannelCount = 10;

// One channel's cell: a lithium-ion open-circuit voltage over state of charge,
// a series resistance and one RC pair.
struct SimCell {
  double capacityMilliampHours = 2000.0;
  double seriesOhms = 0.05;
  double polarisationOhms = 0.03;
  double polarisationFarads = 1000.0;  // with 0.03 ohm a 30 s time constant
  double stateOfCharge = 0.5;          // 0 empty .. 1 full
};

// Faults of the card's lines and converter. Every random choice comes from
// `seed`, so the same line calls see the same faults again.
struct SimFaults {
  double noiseMillivolts = 0.0;  // standard deviation of each converter reading
  double dsrErrorRate = 0.0;     // chance that one status read shows DSR inverted
  double ctsErrorRate = 0.0;     // the same for CTS
  std::uint64_t seed = 1;
};

struct SimOptions {
  std::array<SimCell, kSimChannelCount> cells{};
  SimFaults faults{};
  bool cardPresent = true;  // false: the port opens but nothing answers
};

// A channel's battery as the card sees it now.
struct SimBatteryReading {
  double stateOfCharge;
  double polarisationMillivolts;  // across the RC pair
  double currentMilliamps;        // what the current source drives; above 0 charges
  double openCircuitMillivolts;
  double terminalMillivolts;
};

// Puts a freshly powered card with the given batteries and faults in place.
// A port that is open stays open; its line levels are kept.
void ResetStationSimulator(const SimOptions& options = {});

// Puts the simulator behind COMn (port map); a second open while one is open
// fails, like an exclusive tty.
void AttachStationSimulator(int portNumber);
// Makes "COMn=simulator" in the ports file mean the station simulator.
void RegisterSimulatorPortKind();

// Pulls the card off the port: its lines go dead, its current sources off.
void SimUnplug();
// Plugs it back: the card powers up with cleared registers, at a word start.
void SimReplug();
// Pulls the card off the port as the clock rises for the (cycles + 1)th time
// from now, so a test can break a transfer at an exact point.
void SimUnplugAfterCycles(long long cycles);
void SetSimFaults(const SimFaults& faults);

// Channels are numbered 1..kSimChannelCount.
SimBatteryReading SimBatteryState(int channel);
// Sets a cell's state directly (the RC pair's voltage included).
void SetSimBattery(int channel, double stateOfCharge, double polarisationMillivolts = 0.0);
// A frozen battery keeps its state while time passes and current flows.
void FreezeSimBattery(int channel, bool frozen);
// Holds the cell's terminal voltage at `millivolts` whatever flows, until
// released; the current source and its readings are unaffected.
void PinSimCellVoltage(int channel, double millivolts);
void ReleaseSimCellVoltage(int channel);

// What the card holds in register 0..63 now (the converter's result register
// with its status bits).
std::uint16_t SimRegisterValue(int registerNumber);
// The voltage on converter input 0..31 now, before noise and quantisation.
double SimInputMillivolts(int input);
