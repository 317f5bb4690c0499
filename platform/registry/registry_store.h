// The registry held in memory: a tree of keys, each with typed values and
// subkeys, names compared without regard to ASCII letter case (the one
// fold of platform/text/ascii_case.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/ascii_case.h"
#include "platform/win_types.h"

struct RegistryValue {
  std::string name;  // empty for the default value
  DWORD type;
  std::vector<BYTE> data;
};

struct RegistryKey {
  std::string name;
  std::vector<RegistryValue> values;  // in the order they were first set
  std::vector<RegistryKey> subkeys;   // in case-insensitive name order
};

// Key names from the top of the tree down; empty for the tree's root.
using KeyPath = std::vector<std::string>;

// The registry's own limit: a key lies at most 512 levels below its root.
// It also keeps the tree's recursive handling and its text (one section line
// per key, holding the whole path) within bounds.
inline constexpr size_t kDeepestKeyPath = 512;

// Splits "a\b\c" into its names; null or "" is the empty path. False when a
// name in it is empty.
bool SplitKeyPath(const char* text, KeyPath& path);

RegistryKey* FindSubkey(RegistryKey& key, std::string_view name);
// The subkey of that name, added in its sorted place when missing.
RegistryKey& ObtainSubkey(RegistryKey& key, std::string_view name);
// False when there is no such subkey.
bool RemoveSubkey(RegistryKey& key, std::string_view name);

// Null when a key on the way is missing.
RegistryKey* FindKey(RegistryKey& root, const KeyPath& path);
// Creates what is missing; `created` tells whether anything was.
RegistryKey& ObtainKey(RegistryKey& root, const KeyPath& path, bool& created);

RegistryValue* FindValue(RegistryKey& key, std::string_view name);
// False when there is no value of that name.
bool RemoveValue(RegistryKey& key, std::string_view name);
// Replaces the value of that name (keeping its place) or appends it.
void SetValue(RegistryKey& key, std::string_view name, DWORD type, std::vector<BYTE> data);
