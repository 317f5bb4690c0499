// FLTK's X11 declarations. X.h names a constant InputFocus, which is also the
// core's input call in renderer.h: include this before renderer.h.
#pragma once

#include <FL/x.H>

#undef InputFocus
