// The store file's reader on any bytes; whatever it accepts must write back
// to a text that reads as the very same tree, names and bytes exact.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/regedit_format.h"

namespace {

bool SameValue(const RegistryValue& a, const RegistryValue& b) {
  return a.name == b.name && a.type == b.type && a.data == b.data;
}

bool SameTree(const RegistryKey& a, const RegistryKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() ||
      a.subkeys.size() != b.subkeys.size()) {
    return false;
  }
  for (size_t i = 0; i < a.values.size(); ++i) {
    if (!SameValue(a.values[i], b.values[i])) return false;
  }
  for (size_t i = 0; i < a.subkeys.size(); ++i) {
    if (!SameTree(a.subkeys[i], b.subkeys[i])) return false;
  }
  return true;
}

[[noreturn]] void Mismatch(const char* what, const std::string& written) {
  std::fprintf(stderr, "regedit round trip: %s; written text:\n%s\n", what, written.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegistryKey first;
  if (!ReadRegeditText(text, first)) return 0;

  const std::string written = WriteRegeditText(first);
  RegistryKey second;
  if (!ReadRegeditText(written, second)) Mismatch("the written text does not read", written);
  if (!SameTree(first, second)) Mismatch("the tree read back differs", written);
  return 0;
}
