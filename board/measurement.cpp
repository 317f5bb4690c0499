// The measurement and its sample filter. Filters and results are fixed
// storage; nothing here allocates.
#include "board/measurement.h"

#include <cmath>

#include "buslink/delays.h"

SampleFilter FiltersA[kChannelCount + 1];
SampleFilter FiltersB[kChannelCount + 1];
SampleFilter FiltersC[kChannelCount + 1];

namespace {

// Currents of at most 1 mA are programmed 1 % low and read back 1 % high.
constexpr double kLowRangeLimit = 1.0;  // mA
constexpr double kLowRangeCorrection = 1.01;
constexpr int32_t kSettleMicroseconds = 5000;
constexpr int kReadingsPerInput = 5;
constexpr int kGoodReadingsNeeded = 3;
// Uc is corrected by 0.3 mV per mA of the channel's current.
constexpr double kSenseDropMillivoltsPerMilliampere = 0.3;

// The magnitude decides, so charge and discharge currents are treated alike, and exactly 1 mA
// still gets the correction.
double LowRangeCorrection(double current) {
  return std::fabs(current) <= kLowRangeLimit ? kLowRangeCorrection : 1.0;
}

// Needs at least three held readings, since it divides by count - 2. Readings 10, 12, 11, 50 and 9
// sum to 92; without 9 and 50 that leaves 33 / 3 = 11. If all are equal, both indexes stay at slot
// 0 and the mean still holds.
double TrimmedMean(const SampleFilter& filter) {
  const int count = filter.sampleCount;
  double sum = 0;
  int lowest = 0;
  int highest = 0;
  for (int slot = 0; slot < count; ++slot) {
    sum += filter.samples[slot];
    if (filter.samples[slot] < filter.samples[lowest]) {
      lowest = slot;
    }
    if (filter.samples[slot] > filter.samples[highest]) {
      highest = slot;
    }
  }
  return (sum - filter.samples[lowest] - filter.samples[highest]) / (count - 2);
}

// Five readings of one input through its filter; false when fewer than three
// succeeded. `filtered` is the filter's output after the last good reading.
bool ReadFiltered(int16_t boardBase, int16_t input, SampleFilter& filter, double& filtered) {
  int goodReadings = 0;
  for (int reading = 0; reading < kReadingsPerInput; ++reading) {
    double millivolts = 0;
    if (ReadConverter(boardBase, input, millivolts) == 1) {
      // A failed read adds nothing, so after only three good readings a full filter still holds
      // two from an earlier measurement.
      filtered = FilterAddSample(filter, millivolts);
      ++goodReadings;
    }
  }
  return goodReadings >= kGoodReadingsNeeded;
}

}  // namespace

void InitSampleFilters() {
  for (int channel = 0; channel <= kChannelCount; ++channel) {
    FiltersA[channel] = {};
    FiltersB[channel] = {};
    FiltersC[channel] = {};
  }
}

double FilterAddSample(SampleFilter& filter, double reading) {
  filter.samples[filter.nextIndex] = reading;
  ++filter.nextIndex;
  // Must run before the wrap below: the fifth reading makes nextIndex 5, which is what raises the
  // count to 5. After the wrap nextIndex is smaller and the count stays.
  if (filter.sampleCount < filter.nextIndex) {
    filter.sampleCount = filter.nextIndex;
  }
  if (filter.nextIndex >= kFilterSlots) {
    filter.nextIndex = 0;
  }
  if (filter.sampleCount == 1) {
    return reading;
  }
  if (filter.sampleCount == 2) {
    return (filter.samples[0] + filter.samples[1]) / 2;
  }
  return TrimmedMean(filter);
}

// The channel indexes the wiring table unchecked, so it must be 1 to 10. A request for 1 mA goes
// out as about 0.990 mA.
int16_t ProgramChannelCurrent(int16_t channel, double current, bool switchedOn) {
  return SetChannelCurrent(ChannelWiring[channel].setpointRegister,
                           current / LowRangeCorrection(current), switchedOn);
}

int16_t MeasureChannel(int16_t channel, double current, bool switchedOn,
                       double (&results)[kMeasurementResults]) {
  const ChannelWiringRow& wiring = ChannelWiring[channel];
  const double correction = LowRangeCorrection(current);
  if (ProgramChannelCurrent(channel, current, switchedOn) != 1) {
    return 0;
  }
  DelayMicroseconds(kSettleMicroseconds);
  double a = 0;
  double b = 0;
  double c = 0;
  // Stops at the first input that fails. Readings already taken stay in their filters, but no
  // result has been written yet.
  if (!ReadFiltered(wiring.boardBase, wiring.inputA, FiltersA[channel], a) ||
      !ReadFiltered(wiring.boardBase, wiring.inputB, FiltersB[channel], b) ||
      !ReadFiltered(wiring.boardBase, wiring.inputC, FiltersC[channel], c)) {
    return 0;
  }
  results[kResultInputA] = a;
  results[kResultUw] = c;
  results[kResultInputB] = b;
  // Undoes the correction made when programming. With b at -500 mV, a scale of 10 and no
  // correction, this gives 50 mA.
  results[kResultCurrent] = -b * correction / CurrentRangeScale(current);
  // Uses the current computed just above, so the order matters: 50 mA takes off 15 mV.
  results[kResultUc] = (b - a) - kSenseDropMillivoltsPerMilliampere * results[kResultCurrent];
  return 1;
}
