// The data file as a run writes it: the words of its lines and the widths of
// its fields. The writer (engine/data_file.cpp) keeps the same figures; the
// datafile tests read what that writer produces, so the two cannot drift.
//
//   Canal N <channel>                 header line 1, plain decimal
//   71.0                              header lines 2 to 4, fixed
//    1.00000000000000E+0000
//   -1.00000000000000E+0000
//   <year>                            header lines 5 to 7, plain decimal
//   <month>
//   <day>
//   n= <cycle>                        at the start of every cycle
//   charge<current F7.2>              at the start of a step, current in mA
//   discharge<current F7.2>
//   idle
//   hold<held voltage F7.2>           mV
//   <elapsed I9><Uc F8.2><Uw F8.2>    a row: seconds since the run began, mV
//   <elapsed I9><Uc F8.2><Uw F8.2><current F8.2>   a row of a Hold step, mA
//
// Every line ends with CR LF. Iw is an integer right-aligned with blanks in w
// characters, Fw.2 a fixed-point number with two decimals right-aligned in w
// characters; a longer number takes the characters it needs, so fields may
// touch (no separator is written).
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view kChannelLead = "Canal N ";
inline constexpr std::string_view kFixedHeaderLines[3] = {"71.0", " 1.00000000000000E+0000",
                                                          "-1.00000000000000E+0000"};
inline constexpr std::size_t kHeaderLines = 7;
inline constexpr std::string_view kCycleLead = "n= ";
inline constexpr std::string_view kChargeWord = "charge";
inline constexpr std::string_view kDischargeWord = "discharge";
inline constexpr std::string_view kIdleWord = "idle";
inline constexpr std::string_view kHoldWord = "hold";

inline constexpr int kStepNumberWidth = 7;       // F7.2 after the step word
inline constexpr int kElapsedWidth = 9;          // I9, the row's first field
inline constexpr int kVoltageWidth = 8;          // F8.2, Uc and Uw
inline constexpr int kMeasuredCurrentWidth = 8;  // F8.2, a Hold row's fourth field
// A three-field row with every field in its width, CR LF included.
inline constexpr std::size_t kWrittenRowBytes = kElapsedWidth + 2 * kVoltageWidth + 2;

// A file with neither the header nor a single row in this many leading bytes
// is not a data file.
inline constexpr std::size_t kDataFileProbeBytes = 64 * 1024;
