// Import and export of regedit files: the profile root key read from the
// store into a tree and written as an export, and an export's profiles
// written into the store key by key, all through the registry operations.
#include "settings/profile_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/log/event_log.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "settings/profile_store.h"

namespace {

// Moves profiles between the registry and regedit files by way of RegistryKey trees. For an
// export, the chosen keys are read into a tree within one registry batch, turned into bytes and
// only then written to a file. For an import, the whole file is parsed before the store is
// touched, and each profile is then written within a batch whose end decides whether the import
// succeeded. Profiles are matched by name, so an imported one may get another key number than it
// has in the file.
constexpr char kLogPart[] = "profiles";
constexpr DWORD kFirstNameCapacity = 256;

// Agrees with the store's own enumeration, which also passes over names that begin with a dot.
bool IsProfileSubkey(const std::string& name) { return !name.empty() && name[0] != '.'; }

// A profile's name as a terminal shows it: UTF-8, control characters as '?'.
std::string Shown(const std::string& name) {
  std::string text;
  for (const char c : name) {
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
    // Data without a zero are taken whole. A key with no default value falls through to an empty
    // name, which the callers treat as no profile.
    return std::string(text, strnlen(text, value.data.size()));
  }
  return {};
}

void ReadValues(HKEY handle, RegistryKey& key) {
  std::string name(kFirstNameCapacity, '\0');
  for (DWORD index = 0;; ++index) {
    // Each value takes two calls, one for its size and one for its data. The name length is set
    // again before each, because the call replaces it with the actual length.
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = RegEnumValueA(handle, index, name.data(), &nameLength, nullptr, &type,
                                   nullptr, &size);
    if (status == ERROR_MORE_DATA) {
      name.resize(name.size() * 2);
      // Cancels the loop's increment so that the same index is tried again with the doubled
      // buffer. At index 0 the unsigned value wraps round and the increment brings it back to 0.
      --index;
      continue;
    }
    // The normal end of the list arrives here too, as a status other than success.
    if (status != ERROR_SUCCESS) return;
    std::vector<BYTE> data(size);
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
    // The buffer is longer than the name, so the copy is made from c_str() and stops at the zero.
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
    // A subkey that cannot be opened is left out with everything below it, and the rest is still
    // read. ReadKeyTree does not set a key's name, so it is given beforehand.
    if (ReadKeyTree(path + "\\" + name, subkey)) key.subkeys.push_back(std::move(subkey));
  }
  RegCloseKey(handle);
  return true;
}

// The path decides where the key goes, not `key.name`, which lets an import use a different
// number. Values already there under other names would stay, so a replaced profile is deleted
// first.
void WriteKeyTree(const std::string& path, const RegistryKey& key) {
  HKEY handle = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &handle) != ERROR_SUCCESS) return;
  for (const RegistryValue& value : key.values) {
    RegSetValueExA(handle, value.name.c_str(), 0, value.type, value.data.data(),
                   static_cast<DWORD>(value.data.size()));
  }
  RegCloseKey(handle);
  for (const RegistryKey& subkey : key.subkeys) {
    WriteKeyTree(path + "\\" + subkey.name, subkey);
  }
}

void DeleteKeyTree(const std::string& path) {
  HKEY handle = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &handle) != ERROR_SUCCESS) return;
  // All names are collected before the first deletion, since removing subkeys during the
  // enumeration would shift the indexes. The children then go before their parent.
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
    if (!FindProfileKey(name.c_str(), keyPath) || !ReadKeyTree(keyPath.text, profile)) {
      // One unknown name does not stop the loop, so the caller learns all the missing ones at
      // once.
      missing.push_back(name);
      continue;
    }
    // MakeKeyPath always puts a backslash before the subkey, so the search finds one: a path
    // ending in "\0003" gives "0003".
    profile.name = std::strrchr(keyPath.text, '\\') + 1;
    // The move takes place in the assignment itself, after ObtainSubkey has received the still
    // intact name.
    ObtainSubkey(root, profile.name) = std::move(profile);
  }
  return root;
}

bool ReadFile(const char* file, std::string& bytes) {
  std::error_code ignored;
  if (std::filesystem::is_directory(file, ignored)) {
    // Set by hand because the caller builds its message from errno, and opening a directory as a
    // stream may well succeed.
    errno = EISDIR;
    return false;
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) return false;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  return !stream.bad();
}

bool WriteFile(const char* file, const std::string& bytes) {
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes what is still buffered, so the state is tested only afterwards.
  stream.close();
  return !stream.fail();
}

TransferReport Failed(std::string line) {
  // Logged first, because the next statement moves the text away.
  LogEvent(LogLevel::kError, kLogPart, "%s", line.c_str());
  return TransferReport{1, {}, {"telvorant: " + std::move(line)}};
}

std::string ReplacedNote(const RegeditReading& reading, const KeyPath& profilePath) {
  size_t count = 0;
  for (const ReplacedCharacters& replaced : reading.replaced) {
    // A replacement counts when its key is the profile's own or lies below it. The size is
    // compared first, since std::equal reads as many parts of the replaced key as the profile's
    // path has.
    const bool inProfile = replaced.key.size() >= profilePath.size() &&
                           std::equal(profilePath.begin(), profilePath.end(), replaced.key.begin(),
                                      [](const std::string& a, const std::string& b) {
                                        return SameWithoutCase(a, b);
                                      });
    // Counts add up over all matching keys: entries of 1 and 2 are reported as "3 characters".
    if (inProfile) count += replaced.count;
  }
  if (count == 0) return {};
  return " (" + std::to_string(count) + (count == 1 ? " character" : " characters") +
         " with no single-byte form became ?)";
}

// One profile of the file into the store; its line for the report.
std::string ImportProfile(const RegistryKey& profile, const KeyPath& profilePath,
                          const RegeditReading& reading, bool replace, size_t& imported) {
  const std::string name = ProfileNameOf(profile);
  if (name.empty()) return "skipped key " + profile.name + ": it holds no profile name";
  ProfileKeyPath keyPath{};
  const bool exists = FindProfileKey(name.c_str(), keyPath);
  if (exists && !replace) {
    return "skipped " + Shown(name) + ": a profile of that name exists (--replace replaces it)";
  }
  // Without this, values and subkeys that the file does not have would survive the replacement.
  // The number is freed as well, and the new key takes the lowest free one, not necessarily the
  // same.
  if (exists) DeleteKeyTree(keyPath.text);
  if (!OpenOrCreateProfileKey(name.c_str(), keyPath)) {
    return "skipped " + Shown(name) + ": no free profile number";
  }
  // The tree includes the default value, so this also gives a newly numbered key its name.
  WriteKeyTree(keyPath.text, profile);
  ++imported;
  return (exists ? "replaced " : "imported ") + Shown(name) + ReplacedNote(reading, profilePath);
}

}  // namespace

std::string ProfileExportFile(const std::vector<std::string>& names, RegeditForm form,
                              std::vector<std::string>& exported,
                              std::vector<std::string>& missing) {
  const KeyPath rootPath = ProfileRootPath();
  BeginRegistryBatch();
  RegistryKey root{rootPath.back(), {}, {}};
  // An empty list reads the whole root key, with its own values and any subkeys that are not
  // profiles.
  if (names.empty()) {
    ReadKeyTree(kProfileRootPath, root);
  } else {
    root = ChosenProfiles(names, missing);
  }
  EndRegistryBatch();
  for (const RegistryKey& profile : root.subkeys) {
    const std::string name = ProfileNameOf(profile);
    // Other subkeys stay in the tree handed to WriteRegeditExport, but are not reported as
    // exported profiles.
    if (IsProfileSubkey(profile.name) && !name.empty()) exported.push_back(name);
  }
  return WriteRegeditExport(root, rootPath, form);
}

TransferReport ExportProfiles(const char* file, const std::vector<std::string>& names,
                              RegeditForm form) {
  std::vector<std::string> exported;
  std::vector<std::string> missing;
  const std::string bytes = ProfileExportFile(names, form, exported, missing);
  // Decided before the file is opened, so a single misspelt name leaves an existing file as it
  // was.
  if (!missing.empty()) {
    TransferReport report{1, {}, {}};
    for (const std::string& name : missing) {
      report.errors.push_back("telvorant: no profile named " + Shown(name) + "; nothing exported");
    }
    return report;
  }
  if (!WriteFile(file, bytes)) {
    return Failed(std::string(file) + ": cannot be written: " + std::strerror(errno));
  }
  TransferReport report{0, {}, {}};
  for (const std::string& name : exported) report.output.push_back("exported " + Shown(name));
  LogEvent(LogLevel::kInfo, kLogPart, "exported %zu profiles to %s (%s)", exported.size(), file,
           form == RegeditForm::kVersion5 ? "Version 5.00" : "REGEDIT4");
  return report;
}

TransferReport ImportProfiles(const char* file, bool replace) {
  std::string bytes;
  if (!ReadFile(file, bytes)) {
    return Failed(std::string(file) + ": cannot be read: " + std::strerror(errno));
  }
  RegeditTree tree;
  const RegeditReading reading = ReadRegeditText(bytes, tree);
  // Nothing has been written to the store yet, so a malformed file leaves all profiles unchanged.
  if (!reading.ok) {
    return Failed(std::string(file) + ": not a registry export that can be read (line " +
                  std::to_string(reading.line) + ": " + reading.problem + ")");
  }
  const KeyPath rootPath = ProfileRootPath();
  const RegistryKey* root = FindKey(tree.currentUser, rootPath);
  TransferReport report{0, {}, {}};
  size_t imported = 0;
  BeginRegistryBatch();
  // Both branches give a vector of its own that lives until the loop ends, so a file without the
  // root key simply means no rounds.
  for (const RegistryKey& profile : root != nullptr ? root->subkeys : std::vector<RegistryKey>()) {
    if (!IsProfileSubkey(profile.name)) continue;
    KeyPath profilePath = rootPath;
    profilePath.push_back(profile.name);
    report.output.push_back(ImportProfile(profile, profilePath, reading, replace, imported));
  }
  // The lines gathered so far are dropped on failure, since they would claim imports that did not
  // reach the store.
  if (EndRegistryBatch() != ERROR_SUCCESS) {
    return Failed(std::string("the registry store cannot be written; nothing was imported from ") +
                  file);
  }
  LogEvent(LogLevel::kInfo, kLogPart, "imported %zu of %zu profiles from %s%s", imported,
           report.output.size(), file, replace ? ", replacing" : "");
  // Added after the log entry, which uses the number of lines as the number of profiles; otherwise
  // an empty file would be logged as 0 of 1.
  if (report.output.empty()) report.output.push_back(std::string(file) + " holds no profiles");
  return report;
}
