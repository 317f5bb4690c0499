// The registry export reader on any bytes; whatever it accepts must write
// back, as the store file and as an export in either form, to a text that
// reads as the very same tree, names and bytes exact.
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

void CheckReadsBack(const std::string& written, const RegistryKey& user,
                    const RegistryKey* otherHives) {
  RegeditTree read;
  if (!ReadRegeditText(written, read).ok) Mismatch("the written text does not read", written);
  if (!SameTree(user, read.currentUser)) Mismatch("the tree read back differs", written);
  if (otherHives != nullptr && !SameTree(*otherHives, read.otherHives)) {
    Mismatch("the other hives read back differ", written);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegeditTree first;
  if (!ReadRegeditText(text, first).ok) return 0;

  CheckReadsBack(WriteRegeditText(first), first.currentUser, &first.otherHives);
  for (const RegeditForm form : {RegeditForm::kRegedit4, RegeditForm::kVersion5}) {
    CheckReadsBack(WriteRegeditExport(first.currentUser, {}, form), first.currentUser, nullptr);
  }
  return 0;
}
