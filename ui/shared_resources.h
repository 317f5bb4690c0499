// The icons and fonts that every window of the program shares, created once
// at start-up and kept until the program ends.
#pragma once

#include "platform/window/window.h"

// Icon resource numbers, loaded with LoadIconA(ProgramInstance, MAKEINTRESOURCEA(id)).
inline constexpr WORD kLinkUpIconId = 2001;     // yellow disc, black rim and emblem
inline constexpr WORD kLinkDownIconId = 2002;   // red disc, white rim and emblem
inline constexpr WORD kEmblemIconId = 2003;     // 32x32 monochrome emblem
inline constexpr WORD kSmallEmblemIconId = 2004;  // 16x16 monochrome emblem

extern HICON LinkUpIcon, LinkDownIcon, EmblemIcon, SmallEmblemIcon;
// The 8x8 pictures on a channel row's start, stop and next-step buttons.
extern HICON PlayIcon, StopIcon, NextIcon;
extern HFONT NormalFont, BoldFont;

// Makes the pictures of icons 2001 to 2004 known under their numbers.
void RegisterProgramIconResources();
// Loads and builds the icons and the fonts, then registers the window class;
// every step is tried, the result is true only when all succeeded. The icon
// pictures must have been registered (RegisterProgramIconResources).
bool CreateSharedResources();
