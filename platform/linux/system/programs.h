// Linux: which of the project's other programs are built for this system.
#pragma once

inline constexpr bool kViewerBuilt = true;  // plotan, installed beside telvorant
