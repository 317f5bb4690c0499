// Linux: a serial port the user may not open belongs to a group the user is
// not in.
#pragma once

inline constexpr char kPortAccessDeniedReason[] = "permission denied";
inline constexpr char kPortAccessHint[] = " (add your user to the dialout group)";
