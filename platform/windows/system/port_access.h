// Windows: no group opens a serial port refused to the user, so nothing to
// suggest.
#pragma once

inline constexpr char kPortAccessHint[] = "";
