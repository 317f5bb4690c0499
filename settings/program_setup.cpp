// Program setup persistence: building a channel's value from the channel
// table, and the bounded field reader that loads it back, the numbers
// rebuilt from the texts by the step-field check.
#include "settings/program_setup.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "engine/channel_table.h"
#include "platform/registry/registry.h"
#include "settings/profile_store.h"
#include "settings/program_extras.h"
#include "settings/step_parameters.h"

namespace {

ChannelValueName ProgramValueNameOf(int16_t channel) {
  return ChannelValueNameOf("ParamSetup", channel);
}

// A field of a value: its bytes up to the next zero or the end of the data.
// It is not zero-terminated when it runs to the end.
struct Field {
  // Points into the bytes given to the reader and owns nothing, so a field is only good while that
  // data lives.
  const char* text;
  size_t length;
};

// Walks a value field by field. Every read is bounded by size, so data cut off anywhere gives a
// shorter last field and then empty ones, never a read past the end.
struct FieldReader {
  const BYTE* data;
  size_t size;
  size_t position;

  // A field that begins at or after the end of the data is empty.
  Field Next() {
    if (position >= size) return {"", 0};
    const auto* start = reinterpret_cast<const char*>(data + position);
    const auto* zero = static_cast<const char*>(std::memchr(start, '\0', size - position));
    const size_t length = zero == nullptr ? size - position : static_cast<size_t>(zero - start);
    // Steps over the zero as well. A field that runs to the end leaves position one past size: in
    // 5 bytes holding "60", a zero and "12", the second field starts at 3 and leaves 6, which the
    // >= test above takes as the end.
    position += length + 1;
    return {start, length};
  }
};

// Copies by length because the field may have no zero of its own; a longer text is cut, and the
// extra byte of target holds the terminator.
void StoreStepText(char (&target)[kStepTextCapacity + 1], const Field& field) {
  const size_t length = field.length < kStepTextCapacity ? field.length : kStepTextCapacity;
  std::memcpy(target, field.text, length);
  target[length] = '\0';
}

bool ReadKind(const Field& field, StepKind& kind) {
  int32_t code = 0;
  // The range is checked before the cast because the kind is later handled as int16_t, where 65537
  // would turn into 1. A code in range that names no kind is accepted here, and FieldUseOf gives
  // it the fields of a Charge step.
  if (!ParseIntegerText(field.text, field.length, code) ||
      code < std::numeric_limits<int16_t>::min() || code > std::numeric_limits<int16_t>::max()) {
    return false;
  }
  kind = static_cast<StepKind>(code);
  return true;
}

// Kind and four texts of one step, then the numbers rebuilt from the texts.
// False ends the channel.
bool LoadStep(int16_t channel, int16_t step, FieldReader& fields) {
  ProgramStep& target = Channels[channel].steps[step];
  if (!ReadKind(fields.Next(), target.kind)) {
    // Only the kind is reset; the step's texts and numbers, and all later steps, stay as they were
    // in the table.
    target.kind = StepKind::Stop;
    return false;
  }
  // The order must match the one BuildChannelProgram writes, since the fields carry no names.
  StoreStepText(target.currentText, fields.Next());
  StoreStepText(target.uLowText, fields.Next());
  StoreStepText(target.uUpText, fields.Next());
  StoreStepText(target.timeText, fields.Next());

  // The check stores the texts again; it gets copies, never the fields
  // themselves as source.
  ProgramStep texts = target;
  // All four fields are chosen and stored. The check stops at the first bad one, so the numbers
  // before it are already rebuilt, while the texts of all four are in the table.
  return ValidateStepFields(channel, step, true, target.kind,
                            {texts.currentText, texts.uLowText, texts.uUpText, texts.timeText},
                            {true, true, true, true});
}

// Writes into the caller's buffer; used never passes the capacity, so it can be handed on as the
// size of the value.
struct ProgramBuffer {
  BYTE (&bytes)[kProgramBufferCapacity];
  size_t used;

  // What does not fit is dropped.
  void Append(const char* text, size_t length) {
    for (size_t i = 0; i < length && used < kProgramBufferCapacity; ++i) {
      bytes[used++] = static_cast<BYTE>(text[i]);
    }
    // An empty text still takes its one zero byte, which keeps the fields after it at their places
    // in the count.
    if (used < kProgramBufferCapacity) bytes[used++] = 0;
  }

  void AppendText(const char (&text)[kStepTextCapacity + 1]) {
    Append(text, strnlen(text, sizeof text));
  }

  void AppendNumber(int32_t number) {
    // The longest number, -2147483648, takes 11 characters, so the conversion always fits. It
    // writes no terminator, hence the length taken from the result pointer.
    char digits[12];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    Append(digits, static_cast<size_t>(result.ptr - digits));
  }
};

ChannelValueName ExtrasValueNameOf(int16_t channel) {
  return ChannelValueNameOf(kProgramExtrasPrefix, channel);
}

// The extras are read after the steps, so that each is checked against the
// kind of its step; without the value the program has none.
void LoadChannelExtras(HKEY key, int16_t channel) {
  const ChannelValueName name = ExtrasValueNameOf(channel);
  std::string text;
  DWORD size = 0;
  // The first query asks only for the size. A value that is missing, empty or too large leaves the
  // text empty, and ReadProgramExtras still runs with it.
  if (RegQueryValueExA(key, name.text, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
      size > 0 && size <= kLargestProgramExtras) {
    text.resize(size);
    if (RegQueryValueExA(key, name.text, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                         &size) != ERROR_SUCCESS) {
      size = 0;
    }
    // The stored size counts the terminator, so the text is cut at its first zero, or at size when
    // it has none. After a failed read size is 0 and nothing is kept.
    text.resize(strnlen(text.data(), size));
  }
  ReadProgramExtras(text, Channels[channel].steps, Channels[channel].safety);
}

bool SaveChannelExtras(HKEY key, int16_t channel, const ChannelProgram& program) {
  const ChannelValueName name = ExtrasValueNameOf(channel);
  const std::string text = ProgramExtrasText(program.steps, program.safety);
  // A program without extras removes the value, so that extras saved earlier do not come back at
  // the next load. A value that was not there counts as success.
  if (text.empty()) {
    const LSTATUS deleted = RegDeleteValueA(key, name.text);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
  }
  return RegSetValueExA(key, name.text, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

void LoadChannelValue(HKEY key, int16_t channel) {
  const ChannelValueName name = ProgramValueNameOf(channel);
  DWORD size = 0;
  // Without a usable value the channel keeps what the table holds, and its extras are not read
  // either.
  if (RegQueryValueExA(key, name.text, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size == 0 || size > kLargestProgramValue) {
    return;
  }
  BYTE data[kLargestProgramValue];
  // Here size goes in as the room in data, at most the full array, and comes back as the bytes
  // read; a value that has grown since the first query fails instead of overrunning the array.
  if (RegQueryValueExA(key, name.text, nullptr, nullptr, data, &size) != ERROR_SUCCESS) return;
  LoadChannelProgram(channel, data, size);
  // Runs even when the program stopped at a bad field, with the step kinds the table then holds.
  LoadChannelExtras(key, channel);
}

// On true the caller owns the key and must close it; on false there is nothing to close.
bool OpenProfile(const char* name, HKEY& key) {
  ProfileKeyPath keyPath{};
  return FindProfileKey(name, keyPath) &&
         RegOpenKeyA(HKEY_CURRENT_USER, keyPath.text, &key) == ERROR_SUCCESS;
}

}  // namespace

ChannelProgram ProgramInForce(int16_t channel) {
  return {Channels[channel].sampleRate, Channels[channel].steps, Channels[channel].safety};
}

// Writes 1 + 8 * 5 = 41 fields. Only texts go in, not the numbers made from them, and the extras
// have a value of their own.
size_t BuildChannelProgram(const ChannelProgram& program, BYTE (&buffer)[kProgramBufferCapacity]) {
  ProgramBuffer out{buffer, 0};
  out.AppendNumber(program.sampleRate);
  for (int16_t step = 1; step <= kStepCount; ++step) {
    const ProgramStep& source = program.steps[step];
    out.AppendNumber(static_cast<int16_t>(source.kind));
    out.AppendText(source.currentText);
    out.AppendText(source.uLowText);
    out.AppendText(source.uUpText);
    out.AppendText(source.timeText);
  }
  return out.used;
}

void LoadChannelProgram(int16_t channel, const BYTE* data, size_t size) {
  FieldReader fields{data, size, 0};
  const Field rate = fields.Next();
  int32_t sampleRate = 0;
  const bool valid = ParseIntegerText(rate.text, rate.length, sampleRate);
  // A bad rate is stored as 0 and ends the load before any step is touched.
  Channels[channel].sampleRate = valid ? sampleRate : 0;
  if (!valid) return;
  for (int16_t step = 1; step <= kStepCount; ++step) {
    if (!LoadStep(channel, step, fields)) return;
  }
}

void LoadProfile(const char* name) {
  HKEY key = nullptr;
  if (!OpenProfile(name, key)) return;
  // Comes before the loop, whose bound is the channel count in these settings.
  ReadProfileSettings(key);
  std::snprintf(ProfileSettings.name, sizeof ProfileSettings.name, "%s", name);
  for (int16_t channel = 1; channel <= ProfileSettings.channelCount; ++channel) {
    LoadChannelValue(key, channel);
  }
  RegCloseKey(key);
}

bool SaveProgramSetup(const char* name, int16_t firstChannel,
                      std::span<const ChannelProgram> programs) {
  HKEY key = nullptr;
  if (!OpenProfile(name, key)) return false;
  bool written = true;
  int16_t channel = firstChannel;
  for (const ChannelProgram& program : programs) {
    BYTE buffer[kProgramBufferCapacity];
    const size_t size = BuildChannelProgram(program, buffer);
    // Because written is tested last, a failed channel does not stop the ones after it from being
    // saved, yet the result stays false. A channel's extras are written only once its program
    // value has been.
    written = RegSetValueExA(key, ProgramValueNameOf(channel).text, 0, REG_BINARY, buffer,
                             static_cast<DWORD>(size)) == ERROR_SUCCESS &&
              SaveChannelExtras(key, channel, program) && written;
    ++channel;
  }
  RegCloseKey(key);
  return written;
}

bool SaveProgramsInForce(const char* name, int16_t firstChannel, int16_t lastChannel) {
  ChannelProgram programs[kChannelCount];
  size_t count = 0;
  // The bound on count keeps a wide range inside the array. Channels 3 to 3 give programs[0] and a
  // count of 1.
  for (int16_t channel = firstChannel; channel <= lastChannel && count < kChannelCount;
       ++channel) {
    programs[count++] = ProgramInForce(channel);
  }
  return SaveProgramSetup(name, firstChannel, std::span(programs, count));
}
