// Windows: which of the project's other programs are built for this system.
#pragma once

inline constexpr bool kViewerBuilt = false;  // plotan draws on Linux only for now
