// Windows: the screen is always the system's own; there is nothing to open.
#include "platform/window/fltk/fltk_renderer.h"

const char* UseScreenRenderer() {
  return nullptr;
}
