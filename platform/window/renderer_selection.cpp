// Which renderer shows the windows: the headless one until the program
// selects another.
#include <cstdlib>

#include "platform/window/window_core.h"

namespace {

WindowRenderer* Selected = nullptr;

}  // namespace

void SelectRenderer(WindowRenderer* renderer) { Selected = renderer; }

WindowRenderer* CurrentRenderer() { return Selected != nullptr ? Selected : HeadlessRenderer(); }

WindowRenderer& Renderer() { return *CurrentRenderer(); }

const char* ScreenProblem() {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && display[0] != '\0') {
    return nullptr;
  }
  return "no display to show the windows on: set DISPLAY, or run the program under xvfb-run";
}
