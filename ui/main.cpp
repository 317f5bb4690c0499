// The telvorant program: the command line, the port map, the screen, then the
// user interface's own start-up.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/registry/registry.h"
#include "platform/serial/serial.h"
#include "platform/window/fltk/fltk_renderer.h"
#include "sim/station_simulator.h"
#include "ui/demo_profile.h"
#include "ui/shared_resources.h"
#include "ui/startup.h"

namespace {

constexpr char kUsage[] =
    "usage: telvorant [--simulate[=COMn]] [--sim-speed N] [--registry FILE] "
    "[--demo-profile=DATAFOLDER]";
constexpr int kUsageError = 2;
constexpr int kDefaultSimulatedPort = 1;
constexpr int kHighestPort = 127;

struct CommandLine {
  int simulatedPort = 0;  // 0: no simulator
  double simSpeed = 0.0;  // 0: real time
  const char* registryFile = nullptr;
  const char* demoDataFolder = nullptr;
};

bool ReadWholeNumber(const char* text, int lowest, int highest, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < lowest || number > highest) {
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

bool ReadPortName(const char* text, int& port) {
  return std::strncmp(text, "COM", 3) == 0 && ReadWholeNumber(text + 3, 1, kHighestPort, port);
}

bool ReadSpeed(const char* text, double& speed) {
  char* end = nullptr;
  speed = std::strtod(text, &end);
  return end != text && *end == '\0' && speed > 0.0;
}

const char* ValueAfter(const char* argument, const char* option) {
  const size_t length = std::strlen(option);
  if (std::strncmp(argument, option, length) == 0 && argument[length] == '=') {
    return argument + length + 1;
  }
  return nullptr;
}

bool ParseCommandLine(int argc, char** argv, CommandLine& line) {
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    const char* value = nullptr;
    const bool hasNext = index + 1 < argc;
    if (std::strcmp(argument, "--simulate") == 0) {
      line.simulatedPort = kDefaultSimulatedPort;
    } else if ((value = ValueAfter(argument, "--simulate")) != nullptr) {
      if (!ReadPortName(value, line.simulatedPort)) return false;
    } else if (std::strcmp(argument, "--sim-speed") == 0 && hasNext) {
      if (!ReadSpeed(argv[++index], line.simSpeed)) return false;
    } else if ((value = ValueAfter(argument, "--sim-speed")) != nullptr) {
      if (!ReadSpeed(value, line.simSpeed)) return false;
    } else if (std::strcmp(argument, "--registry") == 0 && hasNext) {
      line.registryFile = argv[++index];
    } else if ((value = ValueAfter(argument, "--registry")) != nullptr) {
      line.registryFile = value;
    } else if ((value = ValueAfter(argument, "--demo-profile")) != nullptr && value[0] != '\0') {
      line.demoDataFolder = value;
    } else {
      return false;
    }
  }
  return line.simSpeed == 0.0 || line.simulatedPort != 0;
}

void SetUpPorts(const CommandLine& line) {
  RegisterSimulatorPortKind();
  LoadPortsFile();
  if (line.simulatedPort != 0) {
    ResetStationSimulator();
    AttachStationSimulator(line.simulatedPort);
    if (line.simSpeed > 0.0) {
      SetWallClockSpeed(line.simSpeed);
    }
  }
}

bool SelectScreen() {
  if (const char* problem = UseScreenRenderer(); problem != nullptr) {
    std::fprintf(stderr, "telvorant: %s\n", problem);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine line;
  if (!ParseCommandLine(argc, argv, line)) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kUsageError;
  }
  if (line.registryFile != nullptr) {
    SetRegistryStorePath(line.registryFile);
  }
  if (line.demoDataFolder != nullptr && !SeedDemoProfile(line.demoDataFolder)) {
    std::fprintf(stderr, "telvorant: the demo profile cannot be written to the registry store\n");
    return EXIT_FAILURE;
  }
  SetUpPorts(line);
  if (!SelectScreen()) {
    return EXIT_FAILURE;
  }
  RegisterProgramIconResources();
  return RunProgram() == kStartFailed ? EXIT_FAILURE : EXIT_SUCCESS;
}
