// How long DelayMicroseconds(n) really takes by the monotonic clock, for the
// pauses the board uses and around the sleep boundary: each n is timed in
// turn, round after round (n1 n2 ... n1 n2 ...), so a change of CPU speed
// during the run reaches every n alike. Printed per n: the share of delays
// shorter than asked, and the median ratio of measured to asked time with its
// 5th and 95th percentiles. BusyWaitMilliseconds(1), the calibrated countdown
// alone, is timed in the same rounds to show how far the CPU's speed has
// drifted from the calibration's.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "buslink/delays.h"
#include "platform/clock/clock.h"

namespace {

constexpr int32_t kCounts[] = {1, 20, 500, 999, 2500};
constexpr int kDefaultRounds = 400;

struct Series {
  const char* label;
  long long askedNanoseconds;
  std::vector<double> ratios;
  int shorter = 0;
};

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
  return values[index];
}

void Record(Series& series, long long elapsed) {
  series.ratios.push_back(static_cast<double>(elapsed) / static_cast<double>(series.askedNanoseconds));
  series.shorter += elapsed < series.askedNanoseconds ? 1 : 0;
}

void Print(const Series& series) {
  std::printf("%-26s shorter %5.1f %%   median %6.3f   (5%% %6.3f, 95%% %6.3f)\n", series.label,
              100.0 * series.shorter / static_cast<double>(series.ratios.size()),
              Percentile(series.ratios, 0.5), Percentile(series.ratios, 0.05),
              Percentile(series.ratios, 0.95));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
  InitDelays();
  char labels[std::size(kCounts)][32];
  std::vector<Series> delays;
  for (std::size_t i = 0; i < std::size(kCounts); ++i) {
    std::snprintf(labels[i], sizeof labels[i], "DelayMicroseconds(%d)", kCounts[i]);
    delays.push_back({labels[i], kCounts[i] * 1000LL, {}});
  }
  Series countdown{"BusyWaitMilliseconds(1)", 1000000LL, {}};

  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < std::size(kCounts); ++i) {
      const long long start = MonotonicNanoseconds();
      DelayMicroseconds(kCounts[i]);
      Record(delays[i], MonotonicNanoseconds() - start);
    }
    const long long start = MonotonicNanoseconds();
    BusyWaitMilliseconds(1);
    Record(countdown, MonotonicNanoseconds() - start);
  }

  std::printf("measured / asked by the monotonic clock, %d rounds, LoopsPerMicrosecond %d\n",
              rounds, LoopsPerMicrosecond);
  for (const Series& series : delays) {
    Print(series);
  }
  Print(countdown);
  return 0;
}
