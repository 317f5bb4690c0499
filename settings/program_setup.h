// Channel programs in their profile: one REG_BINARY value "ParamSetup" + the
// channel number per channel, holding 41 zero-terminated text fields (the
// sample rate, then kind, current, lower limit, upper limit and duration of
// each of the eight steps), with no header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win_types.h"

inline constexpr int kProgramFieldCount = 41;
// A writer builds at most this many bytes; a reader accepts 1 byte less.
inline constexpr size_t kProgramBufferCapacity = 2047;
inline constexpr DWORD kLargestProgramValue = 2046;

// Fills ProfileSettings and the programs of channels 1..channelCount from
// the profile of that name; a profile that cannot be found or opened changes
// nothing.
void LoadProfile(const char* name);
// Writes the programs of channels 1..channelCount into the profile.
void SaveProgramSetup(const char* name);

// The value of one channel's program; gives the number of bytes used.
size_t BuildChannelProgram(int16_t channel, BYTE (&buffer)[kProgramBufferCapacity]);
// Loads a channel's program from the `size` bytes of its value, reading
// nothing beyond them, and stopping at the first field that is not valid.
void LoadChannelProgram(int16_t channel, const BYTE* data, size_t size);
