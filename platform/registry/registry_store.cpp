// The in-memory key tree: name comparison, lookup, creation and removal.
#include "platform/registry/registry_store.h"

#include <algorithm>
#include <utility>

namespace {

// Binary search for the first key whose name does not sort before `name`. The result can be end()
// or a neighbour with another name, so callers must still test for equality. It holds only while
// `keys` stays sorted by CompareWithoutCase.
auto LowerBound(std::vector<RegistryKey>& keys, std::string_view name) {
  return std::lower_bound(keys.begin(), keys.end(), name,
                          [](const RegistryKey& key, std::string_view sought) {
                            return CompareWithoutCase(key.name, sought) < 0;
                          });
}

}  // namespace


// A leading, doubled or trailing backslash gives an empty name and fails: "a\" yields "a", then an
// empty rest. On failure `path` keeps the names found before that point.
bool SplitKeyPath(const char* text, KeyPath& path) {
  path.clear();
  if (text == nullptr || *text == '\0') {
    return true;
  }
  std::string_view rest(text);
  while (true) {
    const size_t separator = rest.find('\\');
    const std::string_view name = rest.substr(0, separator);
    if (name.empty()) {
      return false;
    }
    path.emplace_back(name);
    if (separator == std::string_view::npos) {
      return true;
    }
    rest.remove_prefix(separator + 1);
  }
}

RegistryKey* FindSubkey(RegistryKey& key, std::string_view name) {
  const auto place = LowerBound(key.subkeys, name);
  if (place == key.subkeys.end() || !SameWithoutCase(place->name, name)) {
    return nullptr;
  }
  return &*place;
}

// An insertion shifts or reallocates the siblings, so pointers and references into `key.subkeys`
// taken earlier must not be used afterwards.
RegistryKey& ObtainSubkey(RegistryKey& key, std::string_view name) {
  const auto place = LowerBound(key.subkeys, name);
  if (place != key.subkeys.end() && SameWithoutCase(place->name, name)) {
    return *place;
  }
  return *key.subkeys.insert(place, RegistryKey{std::string(name), {}, {}});
}

bool RemoveSubkey(RegistryKey& key, std::string_view name) {
  const auto place = LowerBound(key.subkeys, name);
  if (place == key.subkeys.end() || !SameWithoutCase(place->name, name)) {
    return false;
  }
  key.subkeys.erase(place);
  return true;
}

RegistryKey* FindKey(RegistryKey& root, const KeyPath& path) {
  RegistryKey* key = &root;
  for (const std::string& name : path) {
    key = FindSubkey(*key, name);
    if (key == nullptr) {
      return nullptr;
    }
  }
  return key;
}

RegistryKey& ObtainKey(RegistryKey& root, const KeyPath& path, bool& created) {
  created = false;
  RegistryKey* key = &root;
  for (const std::string& name : path) {
    RegistryKey* existing = FindSubkey(*key, name);
    if (existing == nullptr) {
      created = true;
      // With only "a" present, the path a\b\c adds "b" and then "c". `key` stays valid because the
      // insertion moves only its children, not the key itself.
      existing = &ObtainSubkey(*key, name);
    }
    key = existing;
  }
  return *key;
}

// A linear scan, since values keep the order they were set in and are not sorted by name.
RegistryValue* FindValue(RegistryKey& key, std::string_view name) {
  for (RegistryValue& value : key.values) {
    if (SameWithoutCase(value.name, name)) {
      return &value;
    }
  }
  return nullptr;
}

bool RemoveValue(RegistryKey& key, std::string_view name) {
  const RegistryValue* value = FindValue(key, name);
  if (value == nullptr) {
    return false;
  }
  key.values.erase(key.values.begin() + (value - key.values.data()));
  return true;
}

void SetValue(RegistryKey& key, std::string_view name, DWORD type, std::vector<BYTE> data) {
  if (RegistryValue* existing = FindValue(key, name)) {
    // The name keeps the spelling it was first set with, even if `name` differs in letter case.
    existing->type = type;
    existing->data = std::move(data);
    return;
  }
  key.values.push_back(RegistryValue{std::string(name), type, std::move(data)});
}
