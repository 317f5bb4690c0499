// Writing and reading one 16-bit card register by a fixed sequence of four
// word transfers, guarded by the link state.
#pragma once

#include <cstdint>

// Register numbers fit the address word's six bits.
inline constexpr int16_t kHighestRegister = 63;

// Returns 1 when the whole frame went through, else 0. A register outside
// 0..63 is refused without traffic.
int16_t WriteRegister(int16_t registerNumber, uint16_t value);

// Returns 1 and sets `value` when the whole frame went through, else 0 with
// `value` untouched.
int16_t ReadRegister(int16_t registerNumber, uint16_t& value);
