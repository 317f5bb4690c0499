// Channel programs in their profile: one REG_BINARY value "ParamSetup" + the
// channel number per channel, holding 41 zero-terminated text fields (the
// sample rate, then kind, current, lower limit, upper limit and duration of
// each of the eight steps), with no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/channel_table.h"
#include "platform/win_types.h"

inline constexpr int kProgramFieldCount = 41;
// A writer builds at most this many bytes; a reader accepts 1 byte less.
inline constexpr size_t kProgramBufferCapacity = 2047;
inline constexpr DWORD kLargestProgramValue = 2046;

// Fills ProfileSettings and the programs of channels 1..channelCount from
// the profile of that name; a profile that cannot be found or opened changes
// nothing.
void LoadProfile(const char* name);
// What a channel's value holds: the sample rate and the kind and texts of the
// eight steps (the numbers are rebuilt from the texts when it is loaded).
struct ChannelProgram {
  int32_t sampleRate;
  NumberedArray<ProgramStep, kStepCount> steps;
  SafetyLimits safety;
};

// The program in force on the channel, from the channel table.
ChannelProgram ProgramInForce(int16_t channel);
// Writes `programs` into the profile as the programs of channels
// firstChannel, firstChannel + 1, ...; false when the profile cannot be
// opened or a value was not written.
bool SaveProgramSetup(const char* name, int16_t firstChannel,
                      std::span<const ChannelProgram> programs);
// The programs in force on channels firstChannel..lastChannel, saved as
// above: the exit saves them all, the setup window's Set the one it changed.
bool SaveProgramsInForce(const char* name, int16_t firstChannel, int16_t lastChannel);

// The value of one channel's program; gives the number of bytes used.
size_t BuildChannelProgram(const ChannelProgram& program, BYTE (&buffer)[kProgramBufferCapacity]);
// Loads a channel's program from the `size` bytes of its value, reading
// nothing beyond them, and stopping at the first field that is not valid.
void LoadChannelProgram(int16_t channel, const BYTE* data, size_t size);
