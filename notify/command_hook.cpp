/*
 * Runs the configured program through RunProgramToEnd, which hands back its output line by line to
 * a lambda that logs up to a cap. How the run ended then decides the DeliveryResult, whose failure
 * reason starts with the command.
 */
#include "notify/command_hook.h"

#include "platform/log/event_log.h"
#include "platform/process/program_run.h"

namespace {

constexpr int kLoggedOutputLines = 50;

// 30000 ms reads "30 s", while 1500 ms stays "1500 ms".
std::string LimitText(std::chrono::milliseconds limit) {
  return limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " s"
                                   : std::to_string(limit.count()) + " ms";
}

}  // namespace

DeliveryResult RunCommandHook(const std::string& command, const Notice& notice,
                              std::chrono::milliseconds limit) {
  int lines = 0;
  const ProgramRunResult result = RunProgramToEnd(
      command,
      {NoticeEventName(notice.event), std::to_string(notice.channel), DeliveredText(notice)},
      limit, [&lines](const std::string& line) {
        // The 51st line logs the cut once; counting goes on past it, so later lines match neither
        // branch.
        if (lines < kLoggedOutputLines) {
          LogEvent(LogLevel::kInfo, "notify", "hook: %s", line.c_str());
        } else if (lines == kLoggedOutputLines) {
          LogEvent(LogLevel::kInfo, "notify", "hook: more output, not logged");
        }
        ++lines;
      });
  if (result.end == ProgramEnd::kExited && result.code == 0) return {true, {}};
  if (result.end == ProgramEnd::kKilledAtLimit) {
    return {false, command + ": still running after " + LimitText(limit) + ": killed"};
  }
  return {false, command + ": " + ProgramEndText(result)};
}
