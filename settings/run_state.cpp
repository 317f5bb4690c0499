// A run state as the text of a profile value, and back. One table names the
// numbers for the writer and the reader alike; an optional number is left out
// of the text while it is 0.
#include "settings/run_state.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/file_sink.h"
#include "platform/log/event_log.h"
#include "platform/registry/registry.h"
#include "platform/text/ascii_case.h"
#include "settings/profile_store.h"

namespace {

// The numbers of a state by their names in the text. A state without an
// optional number (one stored before it was added) reads it as 0.
struct RunStateField {
  const char* name;
  int64_t RunStateRecord::*member;
  bool optional;
};

constexpr RunStateField kRunStateFields[] = {
    {"phase", &RunStateRecord::phase, false},
    {"step", &RunStateRecord::currentStep, false},
    {"cycle", &RunStateRecord::cycle, false},
    {"runStart", &RunStateRecord::runStartTime, false},
    {"stepStart", &RunStateRecord::stepStartTime, false},
    {"nextSample", &RunStateRecord::nextSampleTime, false},
    {"fileSize", &RunStateRecord::fileSize, false},
    {"holdMicroamps", &RunStateRecord::holdMicroamps, true},
    {"holdMicroohms", &RunStateRecord::holdMicroohms, true},
    {"inForce", &RunStateRecord::inForceTime, true},
    {"stepMicroampHours", &RunStateRecord::stepMicroampHours, true},
    {"haltLimit", &RunStateRecord::haltLimit, true},
    {"haltFound", &RunStateRecord::haltFoundMilli, true},
    {"haltBound", &RunStateRecord::haltBoundMilli, true},
};
constexpr int kRunStateFieldCount = sizeof kRunStateFields / sizeof kRunStateFields[0];

constexpr char kFileFieldName[] = "file=";

// The text of a whole state: each number, then the path.
constexpr DWORD kRunStateTextCapacity = 1024 + kRunStateFileNameCapacity;

ChannelValueName RunStateValueNameOf(int16_t channel) {
  return ChannelValueNameOf("RunState", channel);
}

bool OpenProfileKey(const char* profileName, HKEY& key) {
  ProfileKeyPath keyPath{};
  return FindProfileKey(profileName, keyPath) &&
         RegOpenKeyA(HKEY_CURRENT_USER, keyPath.text, &key) == ERROR_SUCCESS;
}

std::string RunStateText(const RunStateRecord& state) {
  std::string text;
  for (const RunStateField& field : kRunStateFields) {
    if (field.optional && state.*(field.member) == 0) {
      continue;
    }
    text += field.name;
    text += '=';
    text += std::to_string(state.*(field.member));
    text += ' ';
  }
  return text + kFileFieldName + state.dataFileName;
}

// One "name=number " of the text at `at`; false for a broken field. A name
// not in the table is passed over.
bool ReadNumberField(const char*& at, const char* end, RunStateRecord& state,
                     bool (&seen)[kRunStateFieldCount]) {
  const char* equals =
      static_cast<const char*>(std::memchr(at, '=', static_cast<size_t>(end - at)));
  if (equals == nullptr) {
    return false;
  }
  const std::string_view name(at, static_cast<size_t>(equals - at));
  const char* blank =
      static_cast<const char*>(std::memchr(equals, ' ', static_cast<size_t>(end - equals)));
  if (blank == nullptr) {
    return false;
  }
  for (int index = 0; index < kRunStateFieldCount; ++index) {
    if (name == kRunStateFields[index].name) {
      int64_t value = 0;
      const auto result = std::from_chars(equals + 1, blank, value);
      if (result.ec != std::errc() || result.ptr != blank) {
        return false;
      }
      state.*(kRunStateFields[index].member) = value;
      seen[index] = true;
    }
  }
  at = blank + 1;
  return true;
}

bool ParseRunState(const char* text, size_t length, RunStateRecord& state) {
  state = RunStateRecord{};
  bool seen[kRunStateFieldCount] = {};
  const char* at = text;
  const char* end = text + length;
  while (at < end && std::strncmp(at, kFileFieldName, std::strlen(kFileFieldName)) != 0) {
    if (!ReadNumberField(at, end, state, seen)) {
      return false;
    }
  }
  for (int index = 0; index < kRunStateFieldCount; ++index) {
    if (!seen[index] && !kRunStateFields[index].optional) {
      return false;
    }
  }
  const size_t prefix = std::strlen(kFileFieldName);
  if (end - at <= static_cast<ptrdiff_t>(prefix) ||
      static_cast<size_t>(end - at) - prefix >= sizeof state.dataFileName) {
    return false;
  }
  std::memcpy(state.dataFileName, at + prefix, static_cast<size_t>(end - at) - prefix);
  return true;
}

}  // namespace

bool IsRunStateValueName(std::string_view name) {
  for (int16_t channel = 1; channel <= kChannelCount; ++channel) {
    if (SameWithoutCase(name, RunStateValueNameOf(channel).text)) return true;
  }
  return false;
}

bool ReadRunState(const char* profileName, int16_t channel, RunStateRecord& state) {
  HKEY key = nullptr;
  if (!OpenProfileKey(profileName, key)) {
    return false;
  }
  std::string text(kRunStateTextCapacity, '\0');
  DWORD size = kRunStateTextCapacity;
  DWORD type = REG_NONE;
  const bool read =
      RegQueryValueExA(key, RunStateValueNameOf(channel).text, nullptr, &type,
                       reinterpret_cast<BYTE*>(text.data()), &size) == ERROR_SUCCESS &&
      type == REG_SZ;
  RegCloseKey(key);
  if (!read) {
    return false;
  }
  const size_t length = strnlen(text.data(), size);
  return ParseRunState(text.data(), length, state);
}

bool WriteRunState(const char* profileName, int16_t channel, const RunStateRecord& state) {
  HKEY key = nullptr;
  if (!OpenProfileKey(profileName, key)) {
    return false;
  }
  const std::string text = RunStateText(state);
  const bool written =
      RegSetValueExA(key, RunStateValueNameOf(channel).text, 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

void ClearRunState(const char* profileName, int16_t channel) {
  HKEY key = nullptr;
  if (!OpenProfileKey(profileName, key)) {
    return;
  }
  RegDeleteValueA(key, RunStateValueNameOf(channel).text);
  RegCloseKey(key);
}

void StoreRunState(int16_t channel) {
  const bool running = Channels[channel].running;
  const RunStateRecord state = RunStateOf(channel);
  if (running || state.haltLimit != 0) {
    FlushDataFileBeforeItsState(channel, state.dataFileName);
  }
  KeepRunState(channel, running, state);
}

void KeepRunState(int16_t channel, bool running, const RunStateRecord& state) {
  // Before any profile is loaded there is nowhere to keep it.
  if (ProfileSettings.name[0] == '\0') {
    return;
  }
  // A run halted on a safety limit stays stored, so the next start names
  // the halt instead of forgetting the run.
  if (!running && state.haltLimit == 0) {
    ClearRunState(ProfileSettings.name, channel);
    return;
  }
  if (!WriteRunState(ProfileSettings.name, channel, state)) {
    LogEvent(LogLevel::kWarning, "run", "channel%d: run state not stored in profile \"%s\"",
             channel, ProfileSettings.name);
  }
}
