// The card's analogue-to-digital converter and what its inputs are wired to.
//
// Channel c owns inputs 3c-3, 3c-2 and 3c-1:
//   first   the far end of the force path: the sense input minus the cell's
//           terminal voltage and the drop across the card's 0.3 ohm output,
//           the channel's wire and its contact
//   second  the current-sense resistor: minus the current times the range's
//           sense gain
//   third   the cell's terminal voltage, taken by its own sense wires
// Inputs 30 and 31 are not connected and read 0.
#include <cmath>
#include <cstdint>

#include "platform/clock/clock.h"
#include "sim/station_card.h"

namespace {

constexpr double kMillivoltsPerStep = 1.25;
constexpr long kLowestCount = -4096;
constexpr long kHighestCount = 4095;
constexpr std::uint16_t kResultBits = 0x1FFF;    // 13-bit two's complement
constexpr std::uint16_t kStatusBits = 0xA000;    // bits 13-15 carry converter status, never 0
constexpr double kCardOutputOhms = 0.3;
constexpr int kConnectedInputs = 3 * kSimChannelCount;

constexpr int kInputInGroupBits = 0x07;
constexpr int kGroupBitsShift = 3;
constexpr int kGroupBits = 0x0F;  // one bit per group of eight inputs, bits 3-6
constexpr int kInputsPerGroup = 8;
constexpr int kInputGroups = 4;

// The input 0..31 that a selection word picks, or -1 for none.
int SelectedInput(std::uint16_t selectionWord) {
  if ((selectionWord & ~0x7F) != 0) {
    return -1;
  }
  const int groupBits = (selectionWord >> kGroupBitsShift) & kGroupBits;
  for (int group = 0; group < kInputGroups; ++group) {
    if (groupBits == (1 << group)) {
      return group * kInputsPerGroup + (selectionWord & kInputInGroupBits);
    }
  }
  return -1;
}

int ChannelOfInput(int input) {
  return input / 3 + 1;
}

std::uint16_t ResultWord(double millivolts) {
  long count = std::lround(millivolts / kMillivoltsPerStep);
  if (count < kLowestCount) {
    count = kLowestCount;
  } else if (count > kHighestCount) {
    count = kHighestCount;
  }
  return static_cast<std::uint16_t>((static_cast<std::uint16_t>(count) & kResultBits) | kStatusBits);
}

double InputMillivolts(int input) {
  if (input < 0 || input >= kConnectedInputs) {
    return 0.0;
  }
  const int channel = ChannelOfInput(input);
  const CurrentSource& source = SimStation.sources[channel - 1];
  const double sense = -source.milliamps * source.senseMillivoltsPerMilliamp;
  const SimLeads& leads = SimStation.leads[channel - 1];
  const double forceOhms = kCardOutputOhms + leads.wireOhms + leads.contactOhms;
  switch (input % 3) {
    case 0:
      return sense - (TerminalMillivolts(channel) + forceOhms * source.milliamps);
    case 1:
      return sense;
    default:
      return TerminalMillivolts(channel);
  }
}

}  // namespace

std::uint16_t ConvertSelectedInput(std::uint16_t selectionWord) {
  const int input = SelectedInput(selectionWord);
  if (input < 0) {
    return ResultWord(0.0);
  }
  if (input < kConnectedInputs) {
    AdvanceBattery(ChannelOfInput(input), SteadyClockMilliseconds());
    RememberSimCellsWhenDue();
  }
  return ResultWord(InputMillivolts(input) + NextNoiseMillivolts());
}

double SimInputMillivolts(int input) {
  if (input >= 0 && input < kConnectedInputs) {
    AdvanceBattery(ChannelOfInput(input), SteadyClockMilliseconds());
  }
  return InputMillivolts(input);
}
