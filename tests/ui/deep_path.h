// A path of exactly `length` bytes: `name` in folders made up below `folder`.
#pragma once

#include <cstddef>
#include <string>

// Each folder part is a slash and a name of at most 200 bytes; none is left
// to be a slash alone.
inline std::string DeepPath(const std::string& folder, const std::string& name,
                            std::size_t length) {
  std::string path = folder;
  while (path.size() + 1 + name.size() < length) {
    const std::size_t rest = length - path.size() - 1 - name.size();
    const std::size_t part = rest > 201 ? (rest - 201 == 1 ? 199 : 201) : rest;
    path += "/" + std::string(part - 1, 'd');
  }
  return path + "/" + name;
}
