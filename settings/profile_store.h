// Profiles in the current user's registry: one numbered subkey per profile
// under one root key, found by the profile name kept as its default value,
// and the program-wide settings of the profile in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/registry.h"

// Relative to HKEY_CURRENT_USER.
inline constexpr char kProfileRootPath[] = "Software\\Brondel\\Telvorant";

// Read capacities in bytes, terminating zero included.
inline constexpr DWORD kSubkeyNameCapacity = 80;
inline constexpr DWORD kLookupNameCapacity = 280;
inline constexpr DWORD kListedNameCapacity = 80;
inline constexpr DWORD kEditorTextCapacity = 280;
inline constexpr DWORD kChannelsPortCapacity = 255;
// A data folder as long as a data file's path may be, its zero included.
inline constexpr DWORD kDataPathCapacity = 4096;

// Characters of a profile name that take part in matching.
inline constexpr size_t kMatchedNameLength = 255;

// The root path, a backslash and a subkey name, with its zero.
inline constexpr size_t kProfileKeyPathCapacity = sizeof(kProfileRootPath) + kSubkeyNameCapacity;

struct ProfileKeyPath {
  char text[kProfileKeyPathCapacity];
};

struct ProfileSettingsRecord {
  int16_t channelCount;                  // 1..10 after a load, 0 before the first
  char portText[kChannelsPortCapacity];  // handed unchanged to the port opening
  char dataPath[kDataPathCapacity];      // start folder of the data-file dialog
  char name[kLookupNameCapacity];        // of the profile loaded, empty before the first
};

extern ProfileSettingsRecord ProfileSettings;

// A profile name as listed (names of up to 79 characters).
struct ProfileName {
  char text[kListedNameCapacity];
};

// One of the profile editor's texts; `present` is false when it could not be
// read. Room for the longest of them, the data folder.
struct ProfileText {
  bool present;
  char text[kDataPathCapacity];
};

struct ProfileValues {
  ProfileText name;
  ProfileText channels;
  ProfileText port;
  ProfileText dataPath;
};

// Channel count 0 and both texts empty: the state before the first load.
void InitProfileSettings();

// Reads `length` characters as an integer: optional blanks and tabs, an
// optional sign, an optional radix prefix ("$" hexadecimal, "&" octal, "%"
// binary), then digits and nothing after them. False when the text is not
// such an integer or the value does not fit 32 signed bits.
bool ParseIntegerText(const char* text, size_t length, int32_t& value);

bool FindProfileKey(const char* name, ProfileKeyPath& keyPath);
bool OpenOrCreateProfileKey(const char* name, ProfileKeyPath& keyPath);
// A new profile key under the first free number from `number` on, which then
// names the number after it: many new profiles in a row probe each number
// once.
bool CreateNumberedProfileKey(unsigned& number, ProfileKeyPath& keyPath);

// A profile's subkey and its name as a lookup matches it.
struct ProfileEntry {
  std::string subkey;
  std::string name;
};
// Every profile, in enumeration order, in one pass.
std::vector<ProfileEntry> ListProfileKeys();
// Every profile name in enumeration order.
std::vector<ProfileName> ListProfiles();
// True when a profile of that name was found, whatever the deletion did.
bool DeleteProfile(const char* name);
ProfileValues ReadProfileValues(const char* name);
bool WriteProfileValues(const char* keyPath, const char* name, const char* channels,
                        const char* port, const char* dataPath);
// Fills ProfileSettings from an open profile key.
void ReadProfileSettings(HKEY profileKey);

// The name of a channel's value in a profile key ("ParamSetup3",
// "RunState3"): `prefix` and any 16-bit channel number, with the zero.
struct ChannelValueName {
  char text[17];
};
ChannelValueName ChannelValueNameOf(const char* prefix, int16_t channel);
