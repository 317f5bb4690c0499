/*
 * Tests one service's findings against a channel's limits and words the crossing found.
 * CrossedSafetyLimit keeps no state: the service stores its result in the channel's record and
 * halts on anything but None. The text functions later build the message from that stored reason
 * and the table, so a new limit needs both a test and a table entry.
 */
#include "engine/safety_limits.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct SafetyLimitText {
  SafetyLimit limit;
  const char* what;  // before the value found
  const char* how;   // between it and the bound
  const char* unit;  // after the bound
};

constexpr SafetyLimitText kSafetyLimitTexts[] = {
    {SafetyLimit::UpperVoltage, "Uw ", " mV above the safety limit ", " mV"},
    {SafetyLimit::LowerVoltage, "Uw ", " mV below the safety limit ", " mV"},
    {SafetyLimit::Current, "current ", " mA above the safety limit ", " mA"},
    {SafetyLimit::Charge, "charge ", " mAh in this step above the safety limit ", " mAh"},
    {SafetyLimit::StepTime, "step time ", " s above the safety limit ", " s"},
};

constexpr int kMostDecimals = 2;

HaltReason Crossing(SafetyLimit limit, double found, double bound) { return {limit, found, bound}; }

// Whole numbers, or as few decimals as tell the value found from its bound
// (4250.4 against 4250 is not "4250 above 4250").
int DecimalsTelling(double found, double bound) {
  // Both numbers are compared as they will be printed: 4250.4 and 4250 are both "4250" with no
  // decimals but "4250.4" and "4250.0" with one, so 1 is returned. Two decimals are the fallback
  // and are not tested, so 4250.001 still reads like its bound.
  for (int decimals = 0; decimals < kMostDecimals; ++decimals) {
    char a[32];
    char b[32];
    std::snprintf(a, sizeof a, "%.*f", decimals, found);
    std::snprintf(b, sizeof b, "%.*f", decimals, bound);
    if (std::strcmp(a, b) != 0) {
      return decimals;
    }
  }
  return kMostDecimals;
}

void AppendNumber(SinkText& out, double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  AppendWord(out, text);
}

}  // namespace

HaltReason CrossedSafetyLimit(const SafetyLimits& limits, bool measured, double uw,
                              double current, double stepCharge, int64_t stepSeconds) {
  // A value equal to its bound does not cross it: 4250 against 4250 goes on.
  if (measured && limits.uUp > 0.0 && uw > limits.uUp) {
    return Crossing(SafetyLimit::UpperVoltage, uw, limits.uUp);
  }
  if (measured && limits.uLow > 0.0 && uw < limits.uLow) {
    return Crossing(SafetyLimit::LowerVoltage, uw, limits.uLow);
  }
  // The magnitude is tested and reported, so -1200 mA against 1000 is told as 1200.
  if (measured && limits.current > 0.0 && std::fabs(current) > limits.current) {
    return Crossing(SafetyLimit::Current, std::fabs(current), limits.current);
  }
  // Charge and time are tested without a measurement too, so a step whose measurements fail still
  // ends on them.
  if (limits.charge > 0.0 && stepCharge > limits.charge) {
    return Crossing(SafetyLimit::Charge, stepCharge, limits.charge);
  }
  const double seconds = static_cast<double>(stepSeconds);
  if (limits.time > 0.0 && seconds > limits.time) {
    return Crossing(SafetyLimit::StepTime, seconds, limits.time);
  }
  return Crossing(SafetyLimit::None, 0.0, 0.0);
}

SinkText HaltReasonText(const HaltReason& reason) {
  SinkText text = EmptySinkText();
  for (const SafetyLimitText& entry : kSafetyLimitTexts) {
    // None has no entry, so its text stays empty.
    if (entry.limit == reason.limit) {
      const int decimals = DecimalsTelling(reason.found, reason.bound);
      AppendWord(text, entry.what);
      AppendNumber(text, reason.found, decimals);
      AppendWord(text, entry.how);
      AppendNumber(text, reason.bound, decimals);
      AppendWord(text, entry.unit);
    }
  }
  return text;
}

SinkText HaltText(int16_t channel, const HaltReason& reason) {
  SinkText text = EmptySinkText();
  AppendWord(text, "channel");
  AppendPlain(text, channel);
  AppendWord(text, " halted");
  // A halt at a Stop step carries None and ends after "halted".
  if (reason.limit != SafetyLimit::None) {
    AppendWord(text, ": ");
    AppendWord(text, HaltReasonText(reason).text);
  }
  return text;
}
