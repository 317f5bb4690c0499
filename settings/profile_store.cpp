// The profile store: enumerating the numbered subkeys under the root key,
// matching profile names, numbering new profiles, and reading and writing a
// profile's four texts and its settings.
#include "settings/profile_store.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/channel_table.h"

// Finds, numbers, reads and writes profiles, each a subkey of one root key that is known by the
// name in its default value. Lookups and listings go through EnumerateProfiles, which hands subkey
// and name to a visitor; FindProfileKey turns a name into the key path that deleting and reading
// then work on. A new key comes from CreateNumberedSubkey without a name, so lookups by name find
// it only once WriteProfileValues has written the default value. ReadProfileSettings fills the
// shared ProfileSettings from a key the caller has opened and leaves its name field alone.
ProfileSettingsRecord ProfileSettings;

namespace {

constexpr int32_t kDefaultChannelCount = 10;
constexpr unsigned kLastProfileNumber = 0xFFFF;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// 10 also stands for "no prefix": ParseIntegerText skips a character only when the radix is
// another one.
int RadixOf(char prefix) {
  switch (prefix) {
    case '$':
      return 16;
    case '&':
      return 8;
    case '%':
      return 2;
    default:
      return 10;
  }
}

// The part of a profile name that takes part in matching: up to its first
// zero, at most 255 characters.
std::string_view MatchedName(const char* text, size_t size) {
  const auto* zero = static_cast<const char*>(std::memchr(text, '\0', size));
  const size_t length = zero == nullptr ? size : static_cast<size_t>(zero - text);
  // The view points into the caller's buffer and is good only as long as that buffer keeps its
  // content.
  return std::string_view(text, length < kMatchedNameLength ? length : kMatchedNameLength);
}

void MakeKeyPath(const char* subkey, ProfileKeyPath& keyPath) {
  std::snprintf(keyPath.text, sizeof keyPath.text, "%s\\%s", kProfileRootPath, subkey);
}

// Hands (subkey name, profile name) of every profile subkey to `visit` in
// enumeration order until it returns true. The first failing enumeration
// index ends it; a subkey whose default value cannot be read is skipped.
template <typename Visit>
void EnumerateProfiles(DWORD nameCapacity, Visit visit) {
  HKEY root = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, kProfileRootPath, &root) != ERROR_SUCCESS) return;
  char subkey[kSubkeyNameCapacity];
  char name[kLookupNameCapacity];
  for (DWORD index = 0; RegEnumKeyA(root, index, subkey, sizeof subkey) == ERROR_SUCCESS; ++index) {
    // The same rule as IsProfileSubkey in the transfer code: a subkey with a leading dot is no
    // profile.
    if (subkey[0] == '.') continue;
    // Set anew for each subkey, because the query overwrites it with the size of the data.
    // `nameCapacity` must not exceed the buffer `name`; a default value larger than it fails the
    // query, and the subkey is skipped.
    LONG size = static_cast<LONG>(nameCapacity);
    if (RegQueryValueA(root, subkey, name, &size) != ERROR_SUCCESS) continue;
    // The name lies in a buffer the next round overwrites, so a visitor that keeps it has to copy
    // it.
    if (visit(subkey, MatchedName(name, static_cast<size_t>(size)))) break;
  }
  RegCloseKey(root);
}

// A subkey counts as taken whenever it exists, however large its default
// value: a candidate is only free when the key is missing.
bool IsSubkeyTaken(HKEY root, const char* subkey) {
  LONG size = 0;
  return RegQueryValueA(root, subkey, nullptr, &size) == ERROR_SUCCESS;
}

// Searches upward from `number`, and on success leaves it one past the number used. After FFFF it
// is 0x10000, so the next call fails without probing anything.
bool CreateNumberedSubkey(HKEY root, unsigned& number, ProfileKeyPath& keyPath) {
  for (; number <= kLastProfileNumber; ++number) {
    // Four digits and the zero: 26 becomes "001A", and the largest number, "FFFF", just fits.
    char candidate[5];
    std::snprintf(candidate, sizeof candidate, "%04X", number);
    if (IsSubkeyTaken(root, candidate)) continue;
    HKEY created = nullptr;
    if (RegCreateKeyA(root, candidate, &created) != ERROR_SUCCESS) return false;
    RegCloseKey(created);
    MakeKeyPath(candidate, keyPath);
    ++number;
    return true;
  }
  return false;
}

bool OpenOrCreateRoot(HKEY& root) {
  // Opening comes first, so the root key is created only when it cannot be opened.
  return RegOpenKeyA(HKEY_CURRENT_USER, kProfileRootPath, &root) == ERROR_SUCCESS ||
         RegCreateKeyA(HKEY_CURRENT_USER, kProfileRootPath, &root) == ERROR_SUCCESS;
}

// `size` goes in as the capacity and comes back as the bytes of data; data beyond the capacity
// count as a failure. The value's type is not asked for.
bool QueryValue(HKEY key, const char* valueName, char* buffer, DWORD capacity, DWORD& size) {
  size = capacity;
  return RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer),
                          &size) == ERROR_SUCCESS;
}

// A text as the settings read it: the data less its last byte.
size_t TextLength(DWORD size) { return size == 0 ? 0 : size - 1; }

// `field` needs room for `length` characters and the zero after them.
void CopyText(char* field, const char* text, size_t length) {
  std::memcpy(field, text, length);
  field[length] = '\0';
}

// Texts longer than `capacity` (its zero included) are not read.
void ReadEditorText(HKEY key, const char* valueName, ProfileText& text,
                    DWORD capacity = kEditorTextCapacity) {
  char buffer[kDataPathCapacity];
  DWORD size = 0;
  text.present = QueryValue(key, valueName, buffer, capacity, size);
  // When the read failed the length is 0, so the unset buffer is never looked at. strnlen stops at
  // the size read where the data hold no zero.
  CopyText(text.text, buffer, text.present ? strnlen(buffer, size) : 0);
}

void WriteText(HKEY key, const char* valueName, const char* text) {
  RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text) + 1));
}

int16_t ReadChannelCount(HKEY key) {
  char text[kChannelsPortCapacity];
  DWORD size = 0;
  int32_t count = 0;
  // A missing value, a text that is no integer and a count out of range all give the default. "8"
  // with its zero is 2 bytes and reads as 8; "0" gives 10.
  if (!QueryValue(key, "Channels", text, sizeof text, size) ||
      !ParseIntegerText(text, TextLength(size), count) || count < 1 ||
      count > kChannelCount) {
    return kDefaultChannelCount;
  }
  return static_cast<int16_t>(count);
}

void ReadPortText(HKEY key) {
  char text[kChannelsPortCapacity];
  DWORD size = 0;
  const bool read = QueryValue(key, "Port", text, sizeof text, size);
  CopyText(ProfileSettings.portText, text, read ? TextLength(size) : 0);
}

// The data up to their first zero, cut to 4095 characters so that the path
// always ends in a zero.
void ReadDataPath(HKEY key) {
  // Emptied before the query, so that a profile without a readable path does not keep the path of
  // the one loaded before.
  ProfileSettings.dataPath[0] = '\0';
  char text[kDataPathCapacity];
  DWORD size = 0;
  if (!QueryValue(key, "DataPath", text, sizeof text, size)) return;
  const size_t limit = sizeof ProfileSettings.dataPath - 1;
  CopyText(ProfileSettings.dataPath, text, strnlen(text, size < limit ? size : limit));
}

}  // namespace

void InitProfileSettings() {
  ProfileSettings.channelCount = 0;
  ProfileSettings.portText[0] = '\0';
  ProfileSettings.dataPath[0] = '\0';
  ProfileSettings.name[0] = '\0';
}

// `value` is written only on success. "-$1F" is negative with radix 16, the digits give 31, and
// the result is -31.
bool ParseIntegerText(const char* text, size_t length, int32_t& value) {
  // One more than the largest positive value, since -2147483648 is allowed. Checking after each
  // digit keeps the 64-bit sum far from overflowing, however long the text is.
  constexpr int64_t kLargestMagnitude = 2147483648;
  size_t at = 0;
  while (at < length && IsBlank(text[at])) ++at;
  const bool negative = at < length && text[at] == '-';
  if (at < length && (text[at] == '+' || text[at] == '-')) ++at;
  const int radix = at < length ? RadixOf(text[at]) : 10;
  if (radix != 10) ++at;
  // Ends an empty text, blanks alone, and a sign or prefix with no digit after it.
  if (at == length) return false;
  int64_t magnitude = 0;
  for (; at < length; ++at) {
    const int digit = DigitValue(text[at]);
    // Refuses digits too large for the radix as well, such as the 8 in "&8".
    if (digit < 0 || digit >= radix) return false;
    magnitude = magnitude * radix + digit;
    if (magnitude > kLargestMagnitude) return false;
  }
  // Only the negative number may reach the limit: "-2147483648" passes, "2147483648" does not.
  if (!negative && magnitude == kLargestMagnitude) return false;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

// The first match in enumeration order wins, and `keyPath` stays as it was when there is none. The
// comparison minds case. An empty name is refused, so a subkey with an empty name cannot be found.
bool FindProfileKey(const char* name, ProfileKeyPath& keyPath) {
  if (name == nullptr || name[0] == '\0') return false;
  const std::string_view sought = MatchedName(name, std::strlen(name));
  bool found = false;
  EnumerateProfiles(kLookupNameCapacity, [&](const char* subkey, std::string_view profile) {
    if (profile != sought) return false;
    MakeKeyPath(subkey, keyPath);
    found = true;
    return true;
  });
  return found;
}

bool OpenOrCreateProfileKey(const char* name, ProfileKeyPath& keyPath) {
  if (name == nullptr || name[0] == '\0') return false;
  if (FindProfileKey(name, keyPath)) return true;
  // Starts at 0 each time, so a number freed by a deletion is used again.
  unsigned number = 0;
  return CreateNumberedProfileKey(number, keyPath);
}

bool CreateNumberedProfileKey(unsigned& number, ProfileKeyPath& keyPath) {
  HKEY root = nullptr;
  if (!OpenOrCreateRoot(root)) return false;
  const bool created = CreateNumberedSubkey(root, number, keyPath);
  RegCloseKey(root);
  return created;
}

std::vector<ProfileEntry> ListProfileKeys() {
  std::vector<ProfileEntry> entries;
  EnumerateProfiles(kLookupNameCapacity, [&](const char* subkey, std::string_view profile) {
    entries.push_back(ProfileEntry{subkey, std::string(profile)});
    return false;
  });
  return entries;
}

std::vector<ProfileName> ListProfiles() {
  std::vector<ProfileName> names;
  // The smaller capacity leaves names too long for a ProfileName out of the list, though
  // FindProfileKey still finds them.
  EnumerateProfiles(kListedNameCapacity, [&](const char*, std::string_view profile) {
    ProfileName entry{};
    CopyText(entry.text, profile.data(), profile.size());
    names.push_back(entry);
    return false;
  });
  return names;
}

bool DeleteProfile(const char* name) {
  ProfileKeyPath keyPath{};
  if (!FindProfileKey(name, keyPath)) return false;
  RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.text);
  return true;
}

ProfileValues ReadProfileValues(const char* name) {
  // Zeroed, so with no such profile or no access to its key every `present` is false.
  ProfileValues values{};
  ProfileKeyPath keyPath{};
  HKEY key = nullptr;
  if (!FindProfileKey(name, keyPath) ||
      RegOpenKeyA(HKEY_CURRENT_USER, keyPath.text, &key) != ERROR_SUCCESS) {
    return values;
  }
  ReadEditorText(key, "", values.name);
  ReadEditorText(key, "Channels", values.channels);
  ReadEditorText(key, "Port", values.port);
  ReadEditorText(key, "DataPath", values.dataPath, kDataPathCapacity);
  RegCloseKey(key);
  return values;
}

// The key must exist already, from a lookup or CreateNumberedProfileKey: it is opened here, not
// created.
bool WriteProfileValues(const char* keyPath, const char* name, const char* channels,
                        const char* port, const char* dataPath) {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, keyPath, &key) != ERROR_SUCCESS) return false;
  WriteText(key, "", name);
  WriteText(key, "Channels", channels);
  WriteText(key, "Port", port);
  WriteText(key, "DataPath", dataPath);
  RegCloseKey(key);
  return true;
}

void ReadProfileSettings(HKEY profileKey) {
  ProfileSettings.channelCount = ReadChannelCount(profileKey);
  ReadPortText(profileKey);
  ReadDataPath(profileKey);
}

ChannelValueName ChannelValueNameOf(const char* prefix, int16_t channel) {
  ChannelValueName name{};
  // 17 bytes hold "ParamSetup" (10), the longest 16-bit number "-32768" (6) and the zero; a longer
  // prefix would have the number cut off.
  std::snprintf(name.text, sizeof name.text, "%s%d", prefix, channel);
  return name;
}
