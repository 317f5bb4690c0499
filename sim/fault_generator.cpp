// Seeded random faults: one stream each for DSR errors, CTS errors and
// converter noise, so turning one fault on never moves where another falls.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sim/station_card.h"

namespace {

constexpr std::uint64_t kDsrStream = 0x44535200;
constexpr std::uint64_t kCtsStream = 0x43545300;
constexpr std::uint64_t kNoiseStream = 0x4E4F4900;

FaultGenerator SeededGenerator(std::uint64_t seed, std::uint64_t stream) {
  FaultGenerator generator{seed ^ (stream * 0x9E3779B97F4A7C15ULL)};
  NextRandom(generator);
  return generator;
}

}  // namespace

void SeedFaultGenerators(const SimFaults& faults) {
  SimStation.faults = faults;
  SimStation.dsrErrors = SeededGenerator(faults.seed, kDsrStream);
  SimStation.ctsErrors = SeededGenerator(faults.seed, kCtsStream);
  SimStation.noise = SeededGenerator(faults.seed, kNoiseStream);
}

// Normally distributed with the configured standard deviation (Box-Muller).
double NextNoiseMillivolts() {
  const double deviation = SimStation.faults.noiseMillivolts;
  if (deviation <= 0.0) {
    return 0.0;
  }
  const double u1 = 1.0 - NextUniform(SimStation.noise);
  const double u2 = NextUniform(SimStation.noise);
  return deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}
