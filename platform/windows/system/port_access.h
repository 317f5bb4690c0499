// Windows: no group opens a serial port refused to the user, so nothing to
// suggest; and a COM port another program holds is refused as access denied,
// which is how the operator mostly meets it.
#pragma once

inline constexpr char kPortAccessDeniedReason[] = "busy (used by another program) or refused";
inline constexpr char kPortAccessHint[] = "";
