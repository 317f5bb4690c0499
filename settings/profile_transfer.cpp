// Import and export of regedit files: the profile root key read from the
// store into a tree and written as an export, and an export's profiles
// written into the store key by key, all through the registry operations.
#include "settings/profile_transfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/files/transfer_file.h"
#include "platform/log/event_log.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "settings/profile_store.h"
#include "settings/run_state.h"

namespace {

// Moves profiles between the registry and regedit files by way of trees of RegistryKey. An export
// reads the whole root key or the named profiles into a tree, takes the run states out and turns
// it into the file's bytes, which ExportProfiles writes and other code can keep for itself. An
// import parses the file, checks its profiles before the first write, then writes them one by one
// inside a registry batch whose end decides whether the import succeeded. ImportTarget carries the
// names and the next free number from one profile to the next. Both directions answer with a
// report that starts with 1 on failure and 0 otherwise.
constexpr char kLogPart[] = "profiles";
constexpr DWORD kFirstNameCapacity = 256;
// Far beyond any station's profiles; a file larger is no export of them (a
// device, a disk image) and is not read into memory.
constexpr std::uint64_t kLargestTransferFile = 64 * 1024 * 1024;
// 79 characters, the most ListProfiles can show with the zero in its 80 bytes.
constexpr size_t kLongestProfileName = kListedNameCapacity - 1;

// The values whose type the profile's readers rely on.
constexpr struct {
  const char* name;  // "" for the default value, the profile's name
  DWORD type;
} kTypedValues[] = {
    {"", REG_SZ},     {"Channels", REG_SZ}, {"Port", REG_SZ}, {"DataPath", REG_SZ},
};

// Each phrase completes a sentence of ProfileProblem: "Port" is a dword, not a text.
constexpr struct {
  DWORD type;
  const char* words;
} kTypeWords[] = {
    {REG_NONE, "of no type"},          {REG_SZ, "a text"},
    {REG_EXPAND_SZ, "an expandable text"}, {REG_BINARY, "binary data"},
    {REG_DWORD, "a dword"},             {REG_MULTI_SZ, "a multi-string"},
    {REG_QWORD, "a qword"},
};

// Follows EnumerateProfiles, which passes over subkeys with a leading dot.
bool IsProfileSubkey(const std::string& name) { return !name.empty() && name[0] != '.'; }

// A profile's name as a terminal shows it: UTF-8, control characters as '?'.
std::string Shown(const std::string& name) {
  std::string text;
  for (const char c : name) {
    // Without the cast, characters from 0x80 up would be negative where char is signed and would
    // all become '?'.
    text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  }
  // Appended piece by piece: GCC 12 at -O3 takes a literal plus a temporary
  // string for an overlapping copy (a false -Wrestrict).
  std::string shown = "\"";
  shown += Utf8FromCodePage(text.c_str());
  shown += '"';
  return shown;
}

// The default value's text up to its first zero: the profile's name.
std::string ProfileNameOf(const RegistryKey& key) {
  for (const RegistryValue& value : key.values) {
    if (!value.name.empty()) continue;
    const auto* text = reinterpret_cast<const char*>(value.data.data());
    // The data need not end in a zero, so their size bounds the search; data of no bytes give an
    // empty name.
    return std::string(text, strnlen(text, value.data.size()));
  }
  return {};
}

// Asks for each value twice: first without a buffer, to learn the size of the data, then with one
// of that size.
void ReadValues(HKEY handle, RegistryKey& key) {
  std::string name(kFirstNameCapacity, '\0');
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = RegEnumValueA(handle, index, name.data(), &nameLength, nullptr, &type,
                                   nullptr, &size);
    if (status == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      // Cancels the loop's increment, so the same index is tried again with the larger buffer. At
      // index 0 the unsigned value wraps round and back to 0.
      --index;
      continue;
    }
    // The normal end as well: past the last value the call reports that there are no more items.
    if (status != ERROR_SUCCESS) return;
    std::vector<BYTE> data(size);
    // The first call replaced the capacity with the length of the name, which leaves no room for
    // the zero; it has to be the capacity again.
    nameLength = static_cast<DWORD>(name.size());
    status = RegEnumValueA(handle, index, name.data(), &nameLength, nullptr, &type, data.data(),
                           &size);
    if (status != ERROR_SUCCESS) return;
    key.values.push_back(RegistryValue{name.substr(0, nameLength), type, std::move(data)});
  }
}

std::vector<std::string> SubkeyNamesOf(HKEY handle) {
  std::vector<std::string> names;
  std::string name(kFirstNameCapacity, '\0');
  for (DWORD index = 0;; ++index) {
    const LSTATUS status =
        RegEnumKeyA(handle, index, name.data(), static_cast<DWORD>(name.size()));
    if (status == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      --index;
      continue;
    }
    if (status != ERROR_SUCCESS) return names;
    // Through c_str() to cut the name at its zero; the buffer itself is longer.
    names.emplace_back(name.c_str());
  }
}

// The key at `path` below HKEY_CURRENT_USER with everything below it.
bool ReadKeyTree(const std::string& path, RegistryKey& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &handle) != ERROR_SUCCESS) return false;
  ReadValues(handle, key);
  for (const std::string& name : SubkeyNamesOf(handle)) {
    RegistryKey subkey{name, {}, {}};
    // A subkey that cannot be opened is left out, and the rest of the tree is still read.
    if (ReadKeyTree(path + "\\" + name, subkey)) key.subkeys.push_back(std::move(subkey));
  }
  RegCloseKey(handle);
  return true;
}

// A run state belongs to the store whose copy of the program writes its data
// file; elsewhere it would offer to resume a file being written by another.
void LeaveOutRunStates(RegistryKey& profile) {
  // Looks at the profile's own values only, not at those of keys below it.
  std::erase_if(profile.values,
                [](const RegistryValue& value) { return IsRunStateValueName(value.name); });
}

// Adds to a key that exists already: values and subkeys not in `key` stay. ImportProfile therefore
// deletes the old tree before it replaces a profile.
void WriteKeyTree(const std::string& path, const RegistryKey& key) {
  HKEY handle = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &handle) != ERROR_SUCCESS) return;
  for (const RegistryValue& value : key.values) {
    RegSetValueExA(handle, value.name.c_str(), 0, value.type, value.data.data(),
                   static_cast<DWORD>(value.data.size()));
  }
  // Closed before going deeper, so one handle at most is open however deep the tree is.
  RegCloseKey(handle);
  for (const RegistryKey& subkey : key.subkeys) {
    WriteKeyTree(path + "\\" + subkey.name, subkey);
  }
}

// Works from the bottom up, because RegDeleteKeyA on Windows refuses a key that still has subkeys.
void DeleteKeyTree(const std::string& path) {
  HKEY handle = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &handle) != ERROR_SUCCESS) return;
  // All names are gathered before the first deletion; deleting while enumerating would shift the
  // indexes and pass over keys.
  const std::vector<std::string> names = SubkeyNamesOf(handle);
  RegCloseKey(handle);
  for (const std::string& name : names) DeleteKeyTree(path + "\\" + name);
  RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

KeyPath ProfileRootPath() {
  KeyPath path;
  SplitKeyPath(kProfileRootPath, path);
  return path;
}

// The subkey names of the named profiles, in the order named.
RegistryKey ChosenProfiles(const std::vector<std::string>& names,
                           std::vector<std::string>& missing) {
  RegistryKey root{ProfileRootPath().back(), {}, {}};
  for (const std::string& name : names) {
    ProfileKeyPath keyPath{};
    RegistryKey profile{};
    // A profile that is found but cannot be read counts as missing too.
    if (!FindProfileKey(name.c_str(), keyPath) || !ReadKeyTree(keyPath.text, profile)) {
      missing.push_back(name);
      continue;
    }
    // The part after the last backslash, "001A" for a path ending in "\001A". MakeKeyPath puts a
    // backslash before every subkey, so the search finds one.
    profile.name = std::strrchr(keyPath.text, '\\') + 1;
    // std::move alone moves nothing: ObtainSubkey still reads the name before the assignment
    // empties `profile`.
    ObtainSubkey(root, profile.name) = std::move(profile);
  }
  return root;
}

TransferReport Failed(std::string line) {
  // Passed through "%s" because the line can hold a file name with a percent sign; logged before
  // the line is moved into the report.
  LogEvent(LogLevel::kError, kLogPart, "%s", line.c_str());
  return TransferReport{1, {}, {"telvorant: " + std::move(line)}};
}

struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareWithoutCase(a, b) < 0;
  }
};

// Characters that became '?', per profile subkey of the file, counted in one
// pass over the reading.
using ReplacedCounts = std::map<std::string, size_t, CaseLess>;

ReplacedCounts ReplacedPerProfile(const RegeditReading& reading, const KeyPath& rootPath) {
  ReplacedCounts counts;
  for (const ReplacedCharacters& replaced : reading.replaced) {
    // The length is compared first: std::equal reads as many parts of the key as the root path
    // has, and the part after them, the profile's subkey, must exist for the count below. Keys
    // deeper in a profile add to that profile's count.
    const bool inProfile = replaced.key.size() > rootPath.size() &&
                           std::equal(rootPath.begin(), rootPath.end(), replaced.key.begin(),
                                      [](const std::string& a, const std::string& b) {
                                        return SameWithoutCase(a, b);
                                      });
    if (inProfile) counts[replaced.key[rootPath.size()]] += replaced.count;
  }
  return counts;
}

std::string ReplacedNote(const ReplacedCounts& counts, const std::string& subkey) {
  // Looked up with find, as the map is const and most often has no entry for a profile without
  // replaced characters.
  const auto found = counts.find(subkey);
  const size_t count = found == counts.end() ? 0 : found->second;
  if (count == 0) return {};
  return " (" + std::to_string(count) + (count == 1 ? " character" : " characters") +
         " with no single-byte form became ?)";
}

const char* TypeWords(DWORD type) {
  for (const auto& entry : kTypeWords) {
    if (entry.type == type) return entry.words;
  }
  return "of an unknown type";
}

// Why the file's profile cannot be taken, or empty: a name the profile list
// could not show, or a value of a type its reader does not read.
std::string ProfileProblem(const RegistryKey& profile, const std::string& name) {
  if (name.size() > kLongestProfileName) {
    return "its name is longer than " + std::to_string(kLongestProfileName) + " characters";
  }
  for (const auto& typed : kTypedValues) {
    // A value the profile does not have is no problem; only one that is there with another type
    // is.
    const auto value = std::find_if(profile.values.begin(), profile.values.end(),
                                    [&](const RegistryValue& v) {
                                      return SameWithoutCase(v.name, typed.name);
                                    });
    // An expandable text passes as well as a plain one.
    if (value != profile.values.end() && value->type != typed.type &&
        value->type != REG_EXPAND_SZ) {
      const std::string valueName = typed.name[0] == '\0' ? "its name (@)"
                                                          : '"' + std::string(typed.name) + '"';
      return valueName + " is " + TypeWords(value->type) + ", not a text";
    }
  }
  return {};
}

// The store's profiles by name, read once; new keys numbered on from the
// last one made, so that a large file costs each lookup and number once.
struct ImportTarget {
  std::map<std::string, std::string> subkeyOfName;
  unsigned nextNumber = 0;

  void ReadStore() {
    for (ProfileEntry& entry : ListProfileKeys()) {
      // emplace keeps the first subkey when two profiles share a name, the same one FindProfileKey
      // would find.
      subkeyOfName.emplace(std::move(entry.name), std::move(entry.subkey));
    }
  }
};

std::string KeyPathOf(const std::string& subkey) {
  return std::string(kProfileRootPath) + "\\" + subkey;
}

// One profile of the file into the store; its line for the report.
std::string ImportProfile(RegistryKey profile, const ReplacedCounts& replaced, bool replace,
                          ImportTarget& target, size_t& imported) {
  const std::string name = ProfileNameOf(profile);
  if (name.empty()) return "skipped key " + profile.name + ": it holds no profile name";
  const auto found = target.subkeyOfName.find(name);
  const bool exists = found != target.subkeyOfName.end();
  if (exists && !replace) {
    return "skipped " + Shown(name) + ": a profile of that name exists (--replace replaces it)";
  }
  std::string keyPath;
  if (exists) {
    keyPath = KeyPathOf(found->second);
    // The whole old key goes, so values the file does not have, an old run state among them, do
    // not survive. The profile keeps its number in the store.
    DeleteKeyTree(keyPath);
  } else {
    ProfileKeyPath created{};
    // The key number in the file is not used: it may belong to another profile in this store.
    if (!CreateNumberedProfileKey(target.nextNumber, created)) {
      return "skipped " + Shown(name) + ": no free profile number";
    }
    keyPath = created.text;
    // Makes a second profile of the same name in the file count as existing: it is skipped, or
    // with `replace` takes the place of the first.
    target.subkeyOfName.emplace(name, std::strrchr(created.text, '\\') + 1);
  }
  LeaveOutRunStates(profile);
  WriteKeyTree(keyPath, profile);
  ++imported;
  // The counts are kept by the file's key name, not by the number given in the store.
  return (exists ? "replaced " : "imported ") + Shown(name) + ReplacedNote(replaced, profile.name);
}

}  // namespace

std::string ShownProfileName(const std::string& name) { return Shown(name); }

std::string ProfileExportFile(const std::vector<std::string>& names, RegeditForm form,
                              std::vector<std::string>& exported,
                              std::vector<std::string>& missing) {
  const KeyPath rootPath = ProfileRootPath();
  // No return lies between here and EndRegistryBatch, so the batch is closed on every path; a
  // change has to keep it so.
  BeginRegistryBatch();
  RegistryKey root{rootPath.back(), {}, {}};
  if (names.empty()) {
    // If the root key cannot be opened the tree stays empty, and the export holds no profiles.
    ReadKeyTree(kProfileRootPath, root);
  } else {
    root = ChosenProfiles(names, missing);
  }
  EndRegistryBatch();
  for (RegistryKey& profile : root.subkeys) {
    const std::string name = ProfileNameOf(profile);
    // Only decides what is reported. In a full export, subkeys with a leading dot or without a
    // name still go into the file.
    if (IsProfileSubkey(profile.name) && !name.empty()) exported.push_back(name);
    LeaveOutRunStates(profile);
  }
  return WriteRegeditExport(root, rootPath, form);
}

TransferReport ExportProfiles(const char* file, const std::vector<std::string>& names,
                              RegeditForm form) {
  std::vector<std::string> exported;
  std::vector<std::string> missing;
  const std::string bytes = ProfileExportFile(names, form, exported, missing);
  // One unknown name stops the export before the file is touched, and each unknown name gets its
  // own line.
  if (!missing.empty()) {
    TransferReport report{1, {}, {}};
    for (const std::string& name : missing) {
      report.errors.push_back("telvorant: no profile named " + Shown(name) + "; nothing exported");
    }
    return report;
  }
  if (std::string problem;
      !WriteTransferFile(file, RegistryStoreFile(), "the registry store", bytes, problem)) {
    return Failed(std::string(file) + ": cannot be written: " + problem);
  }
  TransferReport report{0, {}, {}};
  for (const std::string& name : exported) report.output.push_back("exported " + Shown(name));
  LogEvent(LogLevel::kInfo, kLogPart, "exported %zu profiles to %s (%s)", exported.size(), file,
           form == RegeditForm::kVersion5 ? "Version 5.00" : "REGEDIT4");
  return report;
}

TransferReport ImportProfiles(const char* file, bool replace) {
  std::string bytes;
  if (std::string problem; !ReadTransferFile(file, kLargestTransferFile, bytes, problem)) {
    return Failed(std::string(file) + ": cannot be read: " + problem);
  }
  RegeditTree tree;
  const RegeditReading reading = ReadRegeditText(bytes, tree);
  if (!reading.ok) {
    return Failed(std::string(file) + ": not a registry export that can be read (line " +
                  std::to_string(reading.line) + ": " + reading.problem + ")");
  }
  const KeyPath rootPath = ProfileRootPath();
  const RegistryKey* root = FindKey(tree.currentUser, rootPath);
  const std::vector<RegistryKey> none;
  // `none` is a named const vector so that both branches have the same type and the reference
  // binds without copying the profiles.
  const std::vector<RegistryKey>& profiles = root != nullptr ? root->subkeys : none;
  // A pass of its own before the batch: a bad profile at the end of the file must be found before
  // the first one is written.
  for (const RegistryKey& profile : profiles) {
    const std::string name = ProfileNameOf(profile);
    // Keys that the import below skips anyway, for a leading dot or a missing name, cannot make
    // the whole file fail.
    const std::string problem = IsProfileSubkey(profile.name) && !name.empty()
                                    ? ProfileProblem(profile, name)
                                    : std::string();
    if (!problem.empty()) {
      return Failed(std::string(file) + ": key " + profile.name + " (" + Shown(name) + "): " +
                    problem + "; nothing was imported");
    }
  }
  TransferReport report{0, {}, {}};
  size_t imported = 0;
  BeginRegistryBatch();
  ImportTarget target;
  // Read once before the loop; from then on ImportProfile keeps the map up to date itself.
  target.ReadStore();
  const ReplacedCounts replaced = ReplacedPerProfile(reading, rootPath);
  for (const RegistryKey& profile : profiles) {
    if (!IsProfileSubkey(profile.name)) continue;
    report.output.push_back(ImportProfile(profile, replaced, replace, target, imported));
  }
  // The lines gathered so far say "imported", so on failure they are dropped with the report and
  // only the error is returned.
  if (EndRegistryBatch() != ERROR_SUCCESS) {
    return Failed(std::string("the registry store cannot be written; nothing was imported from ") +
                  file);
  }
  // Logged before the "holds no profiles" line is added, which would otherwise count as a profile.
  // The total includes skipped ones: three lines with one skipped give "2 of 3".
  LogEvent(LogLevel::kInfo, kLogPart, "imported %zu of %zu profiles from %s%s", imported,
           report.output.size(), file, replace ? ", replacing" : "");
  if (report.output.empty()) report.output.push_back(std::string(file) + " holds no profiles");
  return report;
}
