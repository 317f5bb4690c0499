// The folder part of a file's path, for the layer's services that work beside
// a file (the registry store's lock and temporary, the programs found beside
// the executable).
#pragma once

#include <string>

#include "system/paths.h"

// "." for a bare name, the separator for a file in the root.
inline std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}
