// The simulated card's program-wide state and the steps its parts share: the
// line side (card_lines.cpp), the register file and word decoder
// (card_registers.cpp), the current sources (current_source.cpp), the
// converter (converter.cpp), the batteries (battery_model.cpp) and the seeded
// fault generators (fault_generator.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "sim/station_simulator.h"

inline constexpr int kCardRegisterCount = 64;

// Which byte the card sends back during the word it is starting.
enum class CardAnswer : std::uint8_t { Nothing, LatchedLow, LatchedHigh };

// The card's view of the clock and data lines and where it is in a word.
struct CardBus {
  bool clockHigh = false;     // RTS as last driven by the host
  bool dataAsserted = false;  // DTR as last driven by the host
  int cycle = 0;              // cycle of a word now on the wire, 1..14; 0 idle
  int nextCycle = 1;          // the cycle the next rising clock edge begins
  std::uint16_t word = 0;     // bits of the word so far
  std::uint8_t answer = 0;    // the byte going out on CTS during this word
  CardAnswer nextAnswer = CardAnswer::Nothing;
  bool dsrOn = true;
  bool ctsOn = false;
};

struct CardRegisters {
  std::array<std::uint16_t, kCardRegisterCount> values{};
  std::uint8_t dataLow = 0;      // low byte of the write in progress
  std::uint8_t dataHigh = 0;     // high byte of the write in progress
  std::uint16_t readLatch = 0;   // register value taken by the last read open
  std::array<std::uint16_t, 3> resetWrites{};  // last values on the reset register, oldest first
};

struct CurrentSource {
  double milliamps = 0.0;              // driven into the cell; above 0 charges
  double senseMillivoltsPerMilliamp = 0.0;  // gain of the range's current-sense input
};

struct Battery {
  SimCell cell;
  double stateOfCharge = 0.5;
  double polarisationMillivolts = 0.0;
  long long updatedAtMilliseconds = 0;  // wall-clock time the state stands for
  double chargeMilliampHours = 0.0;  // net charge the source drove in since the reset
  bool frozen = false;
  bool voltagePinned = false;
  double pinnedMillivolts = 0.0;
};

// A ring of the latest register writes; `taken` counts every one.
struct CardWriteLog {
  std::array<SimRegisterWrite, kSimWriteLogSize> writes{};
  long long taken = 0;
};

// splitmix64: small, fast and the same on every platform.
struct FaultGenerator {
  std::uint64_t state = 0;
};

struct StationCard {
  bool present = true;
  bool portOpen = false;
  long long cyclesUntilUnplug = -1;  // -1: no unplug planned
  CardBus bus;
  CardRegisters registers;
  CardWriteLog writeLog;
  std::array<CurrentSource, kSimChannelCount> sources{};
  std::array<Battery, kSimChannelCount> batteries{};
  std::array<SimLeads, kSimChannelCount> leads{};
  SimFaults faults;
  FaultGenerator dsrErrors;
  FaultGenerator ctsErrors;
  FaultGenerator noise;
};

extern StationCard SimStation;

// Line side.
void PowerUpCardBus();

// Register file.
void PowerUpCardRegisters();
void DecodeCardWord(std::uint16_t word);
std::uint8_t AnswerByte(CardAnswer answer);

// Current sources.
void ApplySetpointWord(int channel, std::uint16_t word);
void SwitchOffAllSources();

// Converter.
// The result register's value after a conversion of the input that
// `selectionWord` picks.
std::uint16_t ConvertSelectedInput(std::uint16_t selectionWord);

// Batteries: brought up to `now` before their current changes or is read.
void AdvanceBattery(int channel, long long nowMilliseconds);
double OpenCircuitMillivolts(double stateOfCharge);
double ClampedStateOfCharge(double stateOfCharge);
double TerminalMillivolts(int channel);
void InstallBatteries(const std::array<SimCell, kSimChannelCount>& cells, long long nowMilliseconds);

// The cells kept across restarts (KeepSimCellsIn): written now, or when the
// last write is a few seconds old.
void RememberSimCells();
void RememberSimCellsWhenDue();

// Fault generators.
void SeedFaultGenerators(const SimFaults& faults);
double NextNoiseMillivolts();

inline std::uint64_t NextRandom(FaultGenerator& generator) {
  std::uint64_t z = (generator.state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Uniform in [0, 1).
inline double NextUniform(FaultGenerator& generator) {
  return static_cast<double>(NextRandom(generator) >> 11) * 0x1.0p-53;
}

// Draws only when faults are on, so a fault-free card costs one comparison.
inline bool NextFaultHappens(FaultGenerator& generator, double rate) {
  return rate > 0.0 && NextUniform(generator) < rate;
}
