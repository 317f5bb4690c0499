// The station's board: which registers and converter inputs belong to which
// channel, the register map, converter reads, the current setpoint word with
// its ranges, and the board resets. All traffic goes through register frames.
#pragma once

#include <cstdint>

// One channel's registers and converter inputs.
struct ChannelWiringRow {
  int16_t boardBase;         // converter and control registers are relative to it
  int16_t inputA;            // converter input read first
  int16_t inputB;            // read second: the current-sense input
  int16_t inputC;            // read third
  int16_t setpointRegister;  // takes the channel's current setpoint word
};

inline constexpr int kChannelCount = 10;

// Indexed by channel number 1 to 10; row 0 is not a channel.
extern const ChannelWiringRow ChannelWiring[kChannelCount + 1];

// Registers relative to the board base.
inline constexpr int16_t kConverterResultRegister = 2;  // 0 starts a conversion; read: the result
inline constexpr int16_t kConverterSelectRegister = 4;  // input selection word; 0 deselects
inline constexpr int16_t kResetRegister = 6;            // takes the reset sequence 2, 0, 2

// Current setpoint word.
inline constexpr uint16_t kSetpointOn = 0x8000;      // current source switched on
inline constexpr uint16_t kRange1mA = 0x0800;        // up to 1 mA, code in µA
inline constexpr uint16_t kRange10mA = 0x1000;       // up to 10 mA, code in 10 µA
inline constexpr uint16_t kRange100mA = 0x2000;      // up to 100 mA, code in 100 µA
inline constexpr uint16_t kRange1000mA = 0x4000;     // above 100 mA, code in mA
inline constexpr uint16_t kPolarityCharge = 0x0400;  // set for currents above 0
inline constexpr uint16_t kMagnitudeMask = 0x03FF;   // magnitude code
// Full scale of the top range; larger currents are clamped near it.
inline constexpr double kLargestRangeMilliamperes = 1000.0;

// The selection word of converter input 0..29: one bit per group of eight
// inputs in bits 3 to 6, the input within its group in bits 0 to 2.
uint16_t ConverterSelectionWord(int16_t input);

// A conversion result register in millivolts: its low 13 bits are a two's
// complement number of 1.25 mV steps; bits 13 to 15 mean nothing.
double ConverterMillivolts(uint16_t result);

// The setpoint word of a current in mA. Magnitude codes above 1023 (currents
// above 1023.5 mA) are clamped to 1023.
uint16_t SetpointWord(double current, bool switchedOn);

// The scale of the current's range: 1000, 100, 10 or 1.
double CurrentRangeScale(double current);

// Each returns 1 when every register frame went through, else 0, stopping at
// the first frame that failed.
int16_t ResetBoard(int16_t boardBase);
// Sets `value` in millivolts only on success.
int16_t ReadConverter(int16_t boardBase, int16_t input, double& value);
int16_t SetChannelCurrent(int16_t setpointRegister, double current, bool switchedOn);
// The reset, then a zero setpoint switched off for channels 1 to `count`.
int16_t ResetAllChannels(int16_t count);
