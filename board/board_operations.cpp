// Board operations over the register frames, and the current range rule that
// the measurement divides by.
#include "board/board_operations.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "buslink/delays.h"
#include "buslink/register_frames.h"

// Channel c reads converter inputs 3c - 3 to 3c - 1; setpoint registers 16 to
// 23 do not exist on this board.
const ChannelWiringRow ChannelWiring[kChannelCount + 1] = {
    {0, 0, 0, 0, 0},
    {0, 0, 1, 2, 8},
    {0, 3, 4, 5, 9},
    {0, 6, 7, 8, 10},
    {0, 9, 10, 11, 11},
    {0, 12, 13, 14, 12},
    {0, 15, 16, 17, 13},
    {0, 18, 19, 20, 14},
    {0, 21, 22, 23, 15},
    {0, 24, 25, 26, 24},
    {0, 27, 28, 29, 25},
};

namespace {

// Written one after another to the same register; the middle 0 is what makes the second 2 a change
// of level again.
constexpr uint16_t kResetSequence[] = {2, 0, 2};
constexpr int32_t kResetSettleMicroseconds = 3000;
constexpr int32_t kConversionMicroseconds = 20;

constexpr uint16_t kFirstGroupBit = 8;
constexpr int16_t kInputsPerGroup = 8;

// The result is a 13-bit two's complement number: 0x0FFF is 4095 steps or 5118.75 mV, 0x1000 is
// -4096 steps or -5120 mV, and 0x1FFF is -1 step or -1.25 mV.
constexpr uint16_t kResultMask = 0x1FFF;
constexpr int kResultSignValue = 0x1000;
constexpr int kResultRange = 0x2000;
constexpr double kMillivoltsPerStep = 1.25;

constexpr int16_t kDone = 1;
constexpr int16_t kFailed = 0;

// The range a magnitude falls in: the first whose limit it does not exceed.
// The magnitude code is the magnitude times the scale.
struct CurrentRange {
  double upToMilliamperes;
  uint16_t rangeBit;
  double scale;
};

// Must stay in ascending order, since RangeOf takes the first match. The infinite limit catches
// everything above 100 mA.
constexpr CurrentRange kCurrentRanges[] = {
    {1.0, kRange1mA, 1000.0},
    {10.0, kRange10mA, 100.0},
    {100.0, kRange100mA, 10.0},
    {std::numeric_limits<double>::infinity(), kRange1000mA, 1.0},
};

const CurrentRange& RangeOf(double magnitude) {
  for (const CurrentRange& range : kCurrentRanges) {
    if (magnitude <= range.upToMilliamperes) {
      return range;
    }
  }
  // Reached only for a NaN, which compares false even with infinity.
  return kCurrentRanges[std::size(kCurrentRanges) - 1];
}

// Nearest integer, an exact half to the even neighbour (the default rounding
// mode), kept inside the magnitude field.
uint16_t MagnitudeCode(double scaled) {
  const double rounded = std::nearbyint(scaled);
  // The cap comes before the cast, because converting a double that does not fit uint16_t is
  // undefined. A NaN fails both comparisons and gives 0.
  if (rounded >= kMagnitudeMask) {
    return kMagnitudeMask;
  }
  return rounded > 0 ? static_cast<uint16_t>(rounded) : 0;
}

bool Wrote(int16_t registerNumber, uint16_t value) {
  return WriteRegister(registerNumber, value) == 1;
}

}  // namespace

// One bit picks the group of eight and the low three bits the input within it: input 13 is group
// 1, input 5, so 16 | 5 = 21.
uint16_t ConverterSelectionWord(int16_t input) {
  return static_cast<uint16_t>((kFirstGroupBit << (input / kInputsPerGroup)) |
                               (input % kInputsPerGroup));
}

double ConverterMillivolts(uint16_t result) {
  int steps = result & kResultMask;
  if (steps >= kResultSignValue) {
    steps -= kResultRange;
  }
  return steps * kMillivoltsPerStep;
}

// The sign goes into the polarity bit and only the magnitude is coded. Zero counts as not charging
// and takes the 1 mA range. For -50.25 the 100 mA range applies, and 502.5 rounds to 502 before
// the cap.
uint16_t SetpointWord(double current, bool switchedOn) {
  uint16_t word = switchedOn ? kSetpointOn : 0;
  double magnitude = -current;
  if (current > 0) {
    word |= kPolarityCharge;
    magnitude = current;
  }
  const CurrentRange& range = RangeOf(magnitude);
  return static_cast<uint16_t>(word | range.rangeBit | MagnitudeCode(magnitude * range.scale));
}

// Shares RangeOf with SetpointWord, so both agree at the limits: 10.0 mA gives 100, and 10.01 mA
// gives 10.
double CurrentRangeScale(double current) {
  return RangeOf(std::fabs(current)).scale;
}

int16_t ResetBoard(int16_t boardBase) {
  for (const uint16_t value : kResetSequence) {
    if (!Wrote(static_cast<int16_t>(boardBase + kResetRegister), value)) {
      return kFailed;
    }
  }
  DelayMicroseconds(kResetSettleMicroseconds);
  return kDone;
}

// The order matters: select the input, start the conversion by writing 0 to the result register,
// wait, read, deselect. value is assigned only after all of these succeed, so a failed call leaves
// it as it was.
int16_t ReadConverter(int16_t boardBase, int16_t input, double& value) {
  const auto selectRegister = static_cast<int16_t>(boardBase + kConverterSelectRegister);
  const auto resultRegister = static_cast<int16_t>(boardBase + kConverterResultRegister);
  if (!Wrote(selectRegister, ConverterSelectionWord(input)) || !Wrote(resultRegister, 0)) {
    return kFailed;
  }
  DelayMicroseconds(kConversionMicroseconds);
  uint16_t result = 0;
  if (ReadRegister(resultRegister, result) != 1 || !Wrote(selectRegister, 0)) {
    return kFailed;
  }
  value = ConverterMillivolts(result);
  return kDone;
}

int16_t SetChannelCurrent(int16_t setpointRegister, double current, bool switchedOn) {
  return Wrote(setpointRegister, SetpointWord(current, switchedOn)) ? kDone : kFailed;
}

// count must not exceed kChannelCount, the last row of the wiring table; zero or less resets the
// board alone. The first failed write ends the loop, leaving later channels unwritten.
int16_t ResetAllChannels(int16_t count) {
  if (ResetBoard(ChannelWiring[1].boardBase) != 1) {
    return kFailed;
  }
  for (int16_t channel = 1; channel <= count; ++channel) {
    if (SetChannelCurrent(ChannelWiring[channel].setpointRegister, 0.0, false) != 1) {
      return kFailed;
    }
  }
  return kDone;
}
