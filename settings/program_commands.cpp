/*
 * Carries out the two program commands, setting a channel's program from a file and printing it,
 * and gathers what to say in a TransferReport instead of printing here. Both load the profile
 * first, since the channel is checked against the ProfileSettings in force after that. Setting
 * also holds the profile's registry key from before the file is read until the save is over. A
 * problem in the file ends the command before the store is written.
 */
#include "settings/program_commands.h"

#include <span>
#include <string>

#include "platform/log/event_log.h"
#include "platform/registry/registry.h"
#include "settings/profile_store.h"
#include "settings/program_file.h"
#include "settings/program_setup.h"
#include "settings/run_state.h"

namespace {

constexpr char kLogPart[] = "program";

std::string Quoted(const char* name) { return ShownProfileName(name); }

TransferReport Failed(std::string line) {
  return TransferReport{1, {}, {"telvorant: " + std::move(line)}};
}

// The profile loaded, with `channel` among its channels; false with the
// report of why not.
bool LoadChannelOf(const char* profileName, int16_t channel, TransferReport& report) {
  ProfileKeyPath keyPath{};
  if (!FindProfileKey(profileName, keyPath)) {
    report = Failed("no profile named " + Quoted(profileName));
    return false;
  }
  LoadProfile(profileName);
  if (channel < 1 || channel > ProfileSettings.channelCount) {
    report = Failed("profile " + Quoted(profileName) + " has channels 1 to " +
                    std::to_string(ProfileSettings.channelCount) + ", not " +
                    std::to_string(channel));
    return false;
  }
  return true;
}

}  // namespace

// An unknown name gives false as well as a profile open elsewhere, so a caller that tells the two
// apart looks the name up first, as SetProgramFromFile does through LoadChannelOf.
bool HoldProfileOpen(const char* profileName) {
  ProfileKeyPath keyPath{};
  return FindProfileKey(profileName, keyPath) && HoldRegistryKey(keyPath.text);
}

TransferReport SetProgramFromFile(const char* profileName, int16_t channel, const char* file) {
  TransferReport report{0, {}, {}};
  if (!LoadChannelOf(profileName, channel, report)) return report;
  if (!HoldProfileOpen(profileName)) {
    return Failed("profile " + Quoted(profileName) +
                  " is open in a running Telvorant, which writes its programs at its exit: "
                  "close it there first");
  }
  // The key is held from here on, so a return added before the save has to release it.
  ProgramFileReading reading = ReadProgramFile(file);
  for (std::string& line : reading.errors) report.errors.push_back(std::move(line));
  if (!reading.ok) {
    ReleaseRegistryKey();
    report.status = 1;
    return report;
  }
  // Warnings go to standard error too, but the status stays 0.
  for (std::string& line : reading.warnings) report.errors.push_back(std::move(line));
  const bool saved = SaveProgramSetup(profileName, channel, std::span(&reading.program, 1));
  ReleaseRegistryKey();
  if (!saved) {
    return Failed("the registry store cannot be written; the program of channel " +
                  std::to_string(channel) + " is unchanged");
  }
  if (RunStateRecord state{}; ReadRunState(profileName, channel, state)) {
    report.errors.push_back("telvorant: channel " + std::to_string(channel) +
                            " has a run to resume, which will go on with this program");
  }
  report.output.push_back("channel " + std::to_string(channel) + " of " + Quoted(profileName) +
                          ": program set from " + file);
  LogEvent(LogLevel::kInfo, kLogPart, "channel%d of \"%s\": program set from %s", channel,
           profileName, file);
  return report;
}

TransferReport PrintProgram(const char* profileName, int16_t channel) {
  TransferReport report{0, {}, {}};
  if (!LoadChannelOf(profileName, channel, report)) return report;
  const std::string text = ProgramFileText(ProgramInForce(channel));
  size_t at = 0;
  while (at < text.size()) {
    // Relies on ProgramFileText ending its last line with a newline: with none, end + 1 would wrap
    // to 0 and the loop would start over.
    const size_t end = text.find('\n', at);
    report.output.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return report;
}
