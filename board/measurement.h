// One measurement of a channel: program its current, let it settle, read its
// three converter inputs five times each through per-input filters, and derive
// the current and the two voltages.
#pragma once

#include <cstdint>

#include "board/board_operations.h"

inline constexpr int kFilterSlots = 5;

// The last five readings of one converter input, in millivolts.
struct SampleFilter {
  int16_t sampleCount;  // readings held, 0 to 5; only grows
  int16_t nextIndex;    // slot that the next reading overwrites
  double samples[kFilterSlots];
};

// One filter per channel (1 to 10; index 0 is not a channel) and input. They
// keep their history for the whole run.
extern SampleFilter FiltersA[kChannelCount + 1];
extern SampleFilter FiltersB[kChannelCount + 1];
extern SampleFilter FiltersC[kChannelCount + 1];

// Empties every filter: their state at program start.
void InitSampleFilters();

// Adds a reading; returns the mean of the held readings without the lowest and
// the highest (one or two readings: their mean).
double FilterAddSample(SampleFilter& filter, double reading);

// The measurement's results.
inline constexpr int kMeasurementResults = 5;
inline constexpr int kResultCurrent = 0;  // mA
inline constexpr int kResultUc = 1;       // mV
inline constexpr int kResultInputA = 2;   // mV
inline constexpr int kResultUw = 3;       // mV, input C
inline constexpr int kResultInputB = 4;   // mV

// Sets the channel's current as a measurement does, with the low range's
// correction; 1 when the setpoint frame went through, else 0.
int16_t ProgramChannelCurrent(int16_t channel, double current, bool switchedOn);

// Returns 1 with all five results written, else 0 with the results untouched.
int16_t MeasureChannel(int16_t channel, double current, bool switchedOn,
                       double (&results)[kMeasurementResults]);
