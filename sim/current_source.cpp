// One current source per channel, following its 16-bit setpoint word:
//   bit 15      switched on
//   bits 14-11  range, exactly one bit set
//   bit 10      polarity: set charges the cell
//   bits 9-0    magnitude code
// A word with no range bit or several leaves the source off.
#include <cstdint>

#include "platform/clock/clock.h"
#include "sim/station_card.h"

namespace {

constexpr std::uint16_t kSwitchedOn = 0x8000;
constexpr std::uint16_t kRangeBits = 0x7800;
constexpr std::uint16_t kPolarityCharge = 0x0400;
constexpr std::uint16_t kMagnitudeBits = 0x03FF;

struct SourceRange {
  std::uint16_t bit;
  double codesPerMilliamp;
  // The lowest range's source runs 1% above its code and its sense input
  // reads that 1% low; the host's low-range correction undoes both.
  double trim;
};

constexpr SourceRange kSourceRanges[] = {
    {0x0800, 1000.0, 1.01},
    {0x1000, 100.0, 1.0},
    {0x2000, 10.0, 1.0},
    {0x4000, 1.0, 1.0},
};

const SourceRange* RangeOf(std::uint16_t word) {
  for (const SourceRange& range : kSourceRanges) {
    if ((word & kRangeBits) == range.bit) {
      return &range;
    }
  }
  return nullptr;
}

}  // namespace

void ApplySetpointWord(int channel, std::uint16_t word) {
  CurrentSource& source = SimStation.sources[channel - 1];
  const SourceRange* range = RangeOf(word);
  if (range == nullptr) {
    source = CurrentSource{};
    return;
  }
  source.senseMillivoltsPerMilliamp = range->codesPerMilliamp / range->trim;
  if ((word & kSwitchedOn) == 0) {
    source.milliamps = 0.0;
    return;
  }
  const double magnitude = (word & kMagnitudeBits) / range->codesPerMilliamp * range->trim;
  source.milliamps = (word & kPolarityCharge) != 0 ? magnitude : -magnitude;
}

void SwitchOffAllSources() {
  const long long now = SteadyClockMilliseconds();
  for (int channel = 1; channel <= kSimChannelCount; ++channel) {
    AdvanceBattery(channel, now);
    SimStation.sources[channel - 1] = CurrentSource{};
  }
}
