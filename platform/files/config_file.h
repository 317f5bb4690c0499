// A small configuration file a person writes, which may hold a secret: its
// text, and whether anyone but its owner may read or change it.
#pragma once

#include <cstddef>
#include <string>

enum class ConfigFileState { kMissing, kRead, kFailed };

struct ConfigFile {
  ConfigFileState state = ConfigFileState::kMissing;
  std::string text;
  std::string problem;        // kFailed: why ("not a regular file", the system's reason)
  bool ownedByOther = false;  // belongs to another user
  bool openToOthers = false;  // its group or others may read, write or run it
  unsigned mode = 0;          // its permission bits, for messages
};

// Reads the regular file `path` of at most `largest` bytes without blocking
// on a FIFO or a device.
ConfigFile ReadConfigFile(const std::string& path, std::size_t largest);
