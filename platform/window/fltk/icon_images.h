// The core's icons as FLTK images, made once per icon and kept while the
// icon's picture stays the same.
#pragma once

#include <FL/Fl_Image.H>

#include "platform/window/window.h"

// NULL when the icon has no picture. The image stays owned here.
Fl_Image* IconImage(HICON icon, bool greyed);
