// The program state that the window tests and the whole-program runs build
// alike under the headless window layer: a registry store in a fresh
// temporary folder, a port map in which no COM number leads to a port until a
// test puts the simulator there, the start-up's window pieces, and the
// program's way of ending every window still open.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "buslink/bus_port.h"
#include "platform/registry/registry.h"
#include "platform/serial/serial.h"
#include "platform/window/operator_driver.h"
#include "platform/window/window.h"
#include "sim/station_simulator.h"
#include "tests/support/temporary_folder.h"
#include "ui/shared_resources.h"
#include "ui/startup.h"

namespace program_state {

// 2026-01-05 09:00 UTC.
inline constexpr long long kTestClockStart = 1767603600000LL;

// Puts the registry store into a new folder named `prefix` plus a unique
// ending in the temporary directory, and gives the folder; tests keep their
// other files there too.
inline std::string UseTemporaryRegistryStore(const char* prefix) {
  const std::string folder = MakeTemporaryFolder(prefix);
  SetRegistryStorePath((folder + "/user.reg").c_str());
  return folder;
}

// Removes a test's folder. Windows' file dialogs make the chosen folder the
// current one, and the current folder cannot be removed there.
inline void RemoveTestFolder(const std::filesystem::path& folder) {
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(folder);
}

inline void DropTemporaryRegistryStore(const std::string& folder) {
  SetRegistryStorePath(nullptr);
  RemoveTestFolder(folder);
}

// No port but the simulator's leads anywhere, so a detection never touches
// the machine's own ports.
inline void UseDeadPortMap() {
  ResetPortMap();
  for (int port = 1; port <= kHighestPortNumber; ++port) {
    AttachPortDevice(port, [] { return std::unique_ptr<PortDevice>(); });
  }
  ResetStationSimulator();
}

// The subsystems, the icon pictures, the shared resources and the class as
// the start-up makes them, in a fresh window layer; false when the shared
// resources or the class could not be made.
inline bool StartProgramWindows() {
  ResetWindowSystem();
  InitSubsystems();
  RegisterProgramIconResources();
  return CreateSharedResources();
}

// Destroys what is still open the program's way, so that every window's
// record is freed, then drops the rest.
inline void DestroyProgramWindows() {
  for (const HWND window : TopLevelWindows()) {
    if (IsWindow(window)) {
      DestroyWindow(window);
    }
  }
  ResetWindowSystem();
}

}  // namespace program_state
