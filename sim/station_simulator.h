// The station simulator: a software interface card with ten battery channels
// behind a serial port's modem lines. It is the card's side of the wire, built
// from the hardware's description alone, and plugs in as a port device.
//
// Everything here is program-wide: one card with its registers and batteries,
// which outlives the port handles through which the host talks to it.
//
// What a measurement shows: a channel whose source drives I mA into a cell
// with terminal voltage V through leads of R ohms beyond the card's own 0.3
// (its wire and contact) reads i = I, Uw = V from the sense wires and
// Uc = V + R x I, to the converter's 1.25 mV step (noise off). With V pinned
// on a whole step and a round current such as 500 mA, every reading is exact.
//
// The converter reads -5120 to +5118.75 mV. A charging channel's first input
// sits at -(I x scale + 0.3 x I + Uc), so near the top of a range (scale x I
// near 1000) it stays in range only while 1.3 x I + Uc is under 5120: at most
// about 700 mA into a cell at 4.2 V. Discharge currents fit up to the largest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSimChannelCount = 10;

// One channel's cell: a lithium-ion open-circuit voltage over state of charge,
// a series resistance and one RC pair. It ages: each full cycle's worth of
// charge moved through it (twice its capacity) takes that share of its
// capacity away.
struct SimCell {
  double capacityMilliampHours = 2000.0;
  double fadePerFullCycle = 0.0005;
  double seriesOhms = 0.05;
  double polarisationOhms = 0.03;
  double polarisationFarads = 1000.0;  // with 0.03 ohm a 30 s time constant
  double stateOfCharge = 0.5;          // 0 empty .. 1 full
};

// Faults of the card's lines and converter. Every random choice comes from
// `seed`, so the same line calls see the same faults again.
// The force path beyond the card's 0.3 ohm output, which the host corrects for:
// the current drops across it, the sense wires (no current) do not see it.
struct SimLeads {
  double wireOhms;     // the channel's force wire
  double contactOhms;  // its clip on the cell's tab
};

// Tens of milliohms, different on every channel as on a wired station; each
// sum is a whole multiple of 2.5 milliohms so 500 mA drops whole converter steps.
inline constexpr std::array<SimLeads, kSimChannelCount> kSimStationLeads = {{
    {0.025, 0.015},
    {0.030, 0.020},
    {0.020, 0.025},
    {0.035, 0.020},
    {0.040, 0.020},
    {0.030, 0.035},
    {0.020, 0.015},
    {0.045, 0.025},
    {0.025, 0.050},
    {0.040, 0.040},
}};

struct SimFaults {
  double noiseMillivolts = 0.0;  // standard deviation of each converter reading
  double dsrErrorRate = 0.0;     // chance that one status read shows DSR inverted
  double ctsErrorRate = 0.0;     // the same for CTS
  std::uint64_t seed = 1;
};

struct SimOptions {
  std::array<SimCell, kSimChannelCount> cells{};
  std::array<SimLeads, kSimChannelCount> leads = kSimStationLeads;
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
  // The coulomb counter: the net charge the source has driven in since the
  // card was reset, frozen or full cell alike; above 0 charged.
  double chargeMilliampHours;
  double capacityMilliampHours;  // as the cell has aged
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

// The most a modem-line call may be made to cost: a tenth of a second.
inline constexpr int kHighestSimLineCost = 100000;
// Makes every modem-line call of the card take `microseconds` (0 to
// kHighestSimLineCost), as a real port's does: a 16550 about 22, a USB adapter
// about 1000. Kept across resets; 0 costs nothing.
void SetSimLineCost(int microseconds);

// Keeps the cells' charge and capacity in the file at `path` from now on, so
// that a run resumed after a restart goes on with the same cells: takes over
// what the file holds (a missing or unreadable file leaves the cells as they
// are) and writes it again whole when a current source is set, while the
// converter is read (at most every few seconds) and when the port closes.
// An empty path keeps nothing.
void KeepSimCellsIn(const std::string& path);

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

// A register write the card took, as its register file saw it.
struct SimRegisterWrite {
  int registerNumber;
  std::uint16_t value;
  friend bool operator==(const SimRegisterWrite&, const SimRegisterWrite&) = default;
};

// The register writes taken since the simulator was reset or the log last
// cleared, oldest first; the log keeps the latest kSimWriteLogSize. Power-ups
// (a replug) do not clear it, so a test sees what followed one.
inline constexpr int kSimWriteLogSize = 4096;
std::vector<SimRegisterWrite> SimRegisterWrites();
void ClearSimRegisterWrites();

// What the card holds in register 0..63 now (the converter's result register
// with its status bits).
std::uint16_t SimRegisterValue(int registerNumber);
// The voltage on converter input 0..31 now, before noise and quantisation.
double SimInputMillivolts(int input);
