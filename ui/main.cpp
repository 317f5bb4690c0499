// The telvorant program: the command line, the log, the port map, the screen,
// then the user interface's own start-up.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_operations.h"
#include "platform/clock/clock.h"
#include "platform/files/user_folders.h"
#include "platform/log/event_log.h"
#include "platform/registry/registry.h"
#include "platform/serial/port_text.h"
#include "platform/serial/serial.h"
#include "platform/text/ascii_case.h"
#include "platform/window/fltk/fltk_renderer.h"
#include "settings/profile_transfer.h"
#include "settings/program_commands.h"
#include "sim/station_simulator.h"
#include "system/paths.h"
#include "telvorant_version.h"
#include "notify/notices.h"
#include "platform/process/host_name.h"
#include "ui/demo_profile.h"
#include "ui/shared_resources.h"
#include "ui/startup.h"
#include "ui/station_link.h"

namespace {

// Heads the --help text, and goes to standard error after the specific problem when the command
// line is refused.
constexpr char kUsage[] =
    "usage: telvorant [--simulate[=COMn]] [--sim-speed N] [--sim-line-cost MICROSECONDS] "
    "[--registry FILE] "
    "[--demo-profile=FOLDER] [--log FILE] [--test-notify] [--help] [--version] "
    "[--import-profiles FILE [--replace] | --export-profiles[=REGEDIT4] FILE [NAME...] | "
    "--profile NAME (--set-program CHANNEL=FILE | --get-program CHANNEL)]";
// The exit status for a refused command line, apart from EXIT_FAILURE, which reports a run that
// failed.
constexpr int kUsageError = 2;
constexpr char kSimulatedCellsFile[] = "simulated-cells";
constexpr int kDefaultSimulatedPort = 1;
// Faster than 10000 the calendar would race through years in minutes.
constexpr double kLowestSimSpeed = 1.0;
constexpr double kHighestSimSpeed = 10000.0;

// What the Take functions gather and Run acts on. The char pointers point into argv and are not
// copied; a null pointer means the option was not given. Options may come in any order, so rules
// between them are checked only once the whole line is read.
struct CommandLine {
  int simulatedPort = 0;  // 0: no simulator
  double simSpeed = 0.0;  // 0: real time
  int simLineCost = 0;    // microseconds a simulated modem-line call takes
  const char* registryFile = nullptr;
  const char* demoDataFolder = nullptr;
  const char* logFile = nullptr;
  bool help = false;
  bool version = false;
  bool testNotify = false;
  const char* importFile = nullptr;
  bool replace = false;
  bool exportRequested = false;
  RegeditForm exportForm = RegeditForm::kVersion5;
  const char* exportFile = nullptr;
  std::vector<std::string> exportNames;
  const char* profileName = nullptr;
  int16_t programChannel = 0;          // of --set-program or --get-program
  const char* setProgramFile = nullptr;
  bool getProgram = false;
};

// ComPortNumber gives 0 for a name it does not accept, which is also the "no simulator" value of
// simulatedPort.
bool ReadPortName(const char* text, int& port) {
  port = ComPortNumber(text);
  return port != 0;
}

// Takes any char value, including negative ones, for which std::isdigit is undefined.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, optionally a point and more digits: no sign, exponent or blank, and
// read the same in every locale.
bool ReadSpeed(const char* text, double& speed) {
  // "12.5" builds 12 from the digits before the point, then adds 5 × 0.1 and ends at 12.5. A very
  // long row of digits only makes the double larger, and the upper limit then refuses it.
  double value = 0.0;
  const char* c = text;
  for (; IsDigit(*c); ++c) {
    value = value * 10.0 + (*c - '0');
  }
  // At least one digit must come before the point, so ".5" is refused.
  if (c == text) return false;
  if (*c == '.') {
    const char* fraction = ++c;
    double scale = 0.1;
    for (; IsDigit(*c); ++c, scale /= 10.0) {
      value += (*c - '0') * scale;
    }
    // A point needs a digit after it, so "12." is refused.
    if (c == fraction) return false;
  }
  // Anything left over after the number, such as the "x" of "10x", refuses the whole value. The
  // caller's speed is written only after this check.
  if (*c != '\0' || value < kLowestSimSpeed || value > kHighestSimSpeed) return false;
  speed = value;
  return true;
}

// Without a value the option stands for COM1; "--simulate=COM3" goes through the port name check
// instead.
bool TakeSimulate(const char* value, CommandLine& line) {
  if (value == nullptr) {
    line.simulatedPort = kDefaultSimulatedPort;
    return true;
  }
  return ReadPortName(value, line.simulatedPort);
}

bool TakeSimSpeed(const char* value, CommandLine& line) { return ReadSpeed(value, line.simSpeed); }

// Digits only, 0 to the simulator's highest cost.
bool TakeSimLineCost(const char* value, CommandLine& line) {
  long cost = 0;
  const char* c = value;
  // The loop stops as soon as the cost passes the limit, so a long row of digits cannot overflow.
  // The digits left unread do not matter, because the check below refuses the value anyway.
  for (; IsDigit(*c) && cost <= kHighestSimLineCost; ++c) {
    cost = cost * 10 + (*c - '0');
  }
  if (c == value || *c != '\0' || cost > kHighestSimLineCost) return false;
  line.simLineCost = static_cast<int>(cost);
  return true;
}

bool TakeRegistry(const char* value, CommandLine& line) {
  line.registryFile = value;
  return true;
}

bool TakeDemoProfile(const char* value, CommandLine& line) {
  line.demoDataFolder = value;
  return value[0] != '\0';
}

bool TakeLog(const char* value, CommandLine& line) {
  line.logFile = value;
  return value[0] != '\0';
}

bool TakeHelp(const char*, CommandLine& line) {
  line.help = true;
  return true;
}

bool TakeVersion(const char*, CommandLine& line) {
  line.version = true;
  return true;
}

bool TakeTestNotify(const char*, CommandLine& line) {
  line.testNotify = true;
  return true;
}

bool TakeImportProfiles(const char* value, CommandLine& line) {
  line.importFile = value;
  return value[0] != '\0';
}

bool TakeReplace(const char*, CommandLine& line) {
  line.replace = true;
  return true;
}

// The value after '=' chooses only the form. The file and the profile names arrive later as plain
// arguments, through TakeExportArgument. The form is set before the check, which does no harm
// because a refused value ends the parsing.
bool TakeExportProfiles(const char* value, CommandLine& line) {
  line.exportRequested = true;
  if (value == nullptr) return true;
  line.exportForm = RegeditForm::kRegedit4;
  return SameWithoutCase(value, "REGEDIT4");
}

// The file and names after --export-profiles.
bool TakeExportArgument(const char* argument, CommandLine& line) {
  // Without an earlier --export-profiles a plain argument has no meaning here, and the parser
  // reports it as unexpected.
  if (!line.exportRequested) return false;
  // The first plain argument is the file and the later ones are profile names, in the order given.
  if (line.exportFile == nullptr) {
    line.exportFile = argument;
  } else {
    line.exportNames.emplace_back(argument);
  }
  return true;
}

// A channel number 1 to 10, digits only, up to `end`.
bool ReadChannel(const char* text, const char* end, int16_t& channel) {
  // Reads up to `end` rather than to the terminator, so that TakeSetProgram can pass just the part
  // before its '='. The test against kChannelCount comes before each multiplication, which keeps a
  // long number from overflowing: "1000" is refused at its fourth digit, when the value is already
  // 100.
  int value = 0;
  for (const char* c = text; c != end; ++c) {
    if (!IsDigit(*c) || value > kChannelCount) return false;
    value = value * 10 + (*c - '0');
  }
  // An empty text is refused here, as are "0" and "11". Leading zeros are accepted, so "05" is
  // channel 5.
  if (text == end || value < 1 || value > kChannelCount) return false;
  channel = static_cast<int16_t>(value);
  return true;
}

bool TakeProfile(const char* value, CommandLine& line) {
  line.profileName = value;
  return value[0] != '\0';
}

bool TakeSetProgram(const char* value, CommandLine& line) {
  // Splits at the first '=', so the file name may contain more of them: "3=a=b" is channel 3 and
  // the file "a=b".
  const char* equals = std::strchr(value, '=');
  if (equals == nullptr || equals[1] == '\0') return false;
  line.setProgramFile = equals + 1;
  return ReadChannel(value, equals, line.programChannel);
}

// Shares programChannel with --set-program; CheckProgramCommand refuses a line that has both.
bool TakeGetProgram(const char* value, CommandLine& line) {
  line.getProgram = true;
  return ReadChannel(value, value + std::strlen(value), line.programChannel);
}

enum class OptionValue {
  kNone,      // --name
  kOptional,  // --name or --name=VALUE
  kRequired,  // --name VALUE or --name=VALUE
};

// One row drives parsing, --help and the error text alike. The parser hands `take` a null value
// only for a kNone option or for a kOptional one given without '='; a kRequired function can
// therefore read its value unchecked. An empty refusal belongs to an option whose `take` accepts
// every value.
struct Option {
  const char* name;
  OptionValue value;
  const char* synopsis;  // as --help shows it
  const char* description;
  const char* refusal;  // why a value that `take` refuses is wrong
  // Takes the value (nullptr when there is none); false when it is refused.
  bool (*take)(const char* value, CommandLine& line);
};

// The manual page describes every option with the same words.
constexpr Option kOptions[] = {
    {"--simulate", OptionValue::kOptional, "--simulate[=COMn]",
     "put the station simulator behind COMn (COM1 without a number)", "not COM1 to COM127",
     TakeSimulate},
    {"--sim-speed", OptionValue::kRequired, "--sim-speed N",
     "with the simulator, run the clock N times faster (1 to 10000, decimals allowed)",
     "not a number from 1 to 10000", TakeSimSpeed},
    {"--sim-line-cost", OptionValue::kRequired, "--sim-line-cost MICROSECONDS",
     "make each modem-line call of the simulated card take that long, as a real port's does "
     "(0 to 100000; a 16550 takes about 22, a USB adapter about 1000)",
     "not a whole number from 0 to 100000", TakeSimLineCost},
    {"--registry", OptionValue::kRequired, "--registry FILE",
     "keep the profiles in FILE instead of ~/.config/telvorant/user.reg", "", TakeRegistry},
    {"--demo-profile", OptionValue::kRequired, "--demo-profile=FOLDER",
     "write the \"Demo\" profile (data into FOLDER) into a store that has no profile yet",
     "no folder named", TakeDemoProfile},
    {"--log", OptionValue::kRequired, "--log FILE",
     "write the event log to FILE, or to standard error with -", "no file named", TakeLog},
    {"--test-notify", OptionValue::kNone, "--test-notify",
     "send one test notice every way notify.conf sets, say for each whether it went out, and exit",
     "", TakeTestNotify},
    {"--help", OptionValue::kNone, "--help", "show these options and exit", "", TakeHelp},
    {"--version", OptionValue::kNone, "--version", "show the version and exit", "", TakeVersion},
    {"--import-profiles", OptionValue::kRequired, "--import-profiles FILE",
     "merge the profiles of a regedit export FILE into the store and exit", "no file named",
     TakeImportProfiles},
    {"--replace", OptionValue::kNone, "--replace",
     "with --import-profiles, replace a profile of the same name instead of skipping it", "",
     TakeReplace},
    {"--export-profiles", OptionValue::kOptional, "--export-profiles[=REGEDIT4] FILE [NAME...]",
     "write every profile, or those named, to FILE as a regedit export for Windows and exit "
     "(=REGEDIT4: the older form)",
     "only REGEDIT4 can be chosen", TakeExportProfiles},
    {"--profile", OptionValue::kRequired, "--profile NAME",
     "the profile that --set-program and --get-program work on", "no profile named",
     TakeProfile},
    {"--set-program", OptionValue::kRequired, "--set-program CHANNEL=FILE",
     "read the program file FILE and make it the program of CHANNEL (1 to 10) in the profile, "
     "as the setup window's Set does, and exit",
     "not CHANNEL=FILE with a channel from 1 to 10", TakeSetProgram},
    {"--get-program", OptionValue::kRequired, "--get-program CHANNEL",
     "print the program of CHANNEL (1 to 10) in the profile as a program file and exit",
     "not a channel from 1 to 10", TakeGetProgram},
};

// Matches the full name, case included, and takes no abbreviations. The argument must already be
// cut at its '=', as OptionName does. The pointer is to a row of kOptions and stays valid for the
// whole run.
const Option* FindOption(const std::string& name) {
  for (const Option& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// False, with the problem on standard error, for a command line that cannot
// be used.
bool UsageProblem(const std::string& problem) {
  std::fprintf(stderr, "telvorant: %s\n", problem.c_str());
  return false;
}

// Requires --profile and exactly one of the two program commands to come together, or none of the
// three, and keeps the commands apart from the other actions that end the program.
bool CheckProgramCommand(const CommandLine& line) {
  const bool programCommand = line.setProgramFile != nullptr || line.getProgram;
  if (line.setProgramFile != nullptr && line.getProgram) {
    return UsageProblem("--set-program and --get-program do not go together");
  }
  if (programCommand && line.profileName == nullptr) {
    return UsageProblem("--set-program and --get-program need --profile");
  }
  if (line.profileName != nullptr && !programCommand) {
    return UsageProblem("--profile needs --set-program or --get-program");
  }
  if (programCommand && (line.importFile != nullptr || line.exportRequested || line.testNotify)) {
    return UsageProblem("--set-program and --get-program go with no other action");
  }
  return true;
}

// False, with the problem on standard error, for options that do not go
// together.
bool CheckTransfer(const CommandLine& line) {
  // Run would look at the import first and silently leave out the export, so the pair is refused
  // here.
  if (line.importFile != nullptr && line.exportRequested) {
    return UsageProblem("--import-profiles and --export-profiles do not go together");
  }
  if (line.replace && line.importFile == nullptr) {
    return UsageProblem("--replace needs --import-profiles");
  }
  // The file is a plain argument that follows the option, so its absence shows only after the
  // whole line is read.
  if (line.exportRequested && line.exportFile == nullptr) {
    return UsageProblem("--export-profiles needs a file");
  }
  if (line.testNotify && (line.importFile != nullptr || line.exportRequested)) {
    return UsageProblem("--test-notify goes with no other action");
  }
  return CheckProgramCommand(line);
}

// An option's name: the argument up to its '='.
std::string OptionName(const char* argument) {
  // "--simulate=COM3" gives "--simulate"; an argument without '=' is returned whole.
  const char* equals = std::strchr(argument, '=');
  return equals == nullptr ? argument : std::string(argument, equals);
}

// The next argument, when it is a value and not the next option: an option
// given before its value takes the next argument that is no option.
bool IsNextOption(int index, int argc, char** argv) {
  // Only "--" and names found in kOptions count as the next option. Other text that begins with
  // dashes is taken as a value, so "-" can follow --log.
  return index + 1 < argc && (std::strcmp(argv[index + 1], "--") == 0 ||
                              FindOption(OptionName(argv[index + 1])) != nullptr);
}

// `given` is the option as the user wrote it, with its value, so that the message points at the
// right argument.
bool TakeValue(const Option& option, const std::string& given, const char* value,
               CommandLine& line) {
  if (!option.take(value, line)) {
    return UsageProblem(given + ": " + option.refusal);
  }
  return true;
}

// Handles each argument in one of three ways: "--" turns the rest into plain arguments, a plain
// argument goes to a waiting option or to the export, and an option is looked up and given its
// value. The first problem is reported and ends the parsing, so `line` may be partly filled when
// this returns false.
bool ParseCommandLine(int argc, char** argv, CommandLine& line) {
  bool onlyNames = false;  // after "--"
  // First in, first out. In "--log --registry a b", --log waits because an option follows it,
  // --registry takes "a" at once, and "b" then goes to --log.
  std::vector<const Option*> waiting;  // options whose value comes later
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    // Only the first "--" is a separator; a second one counts as a plain argument.
    if (!onlyNames && std::strcmp(argument, "--") == 0) {
      onlyNames = true;
      continue;
    }
    if (onlyNames || std::strncmp(argument, "--", 2) != 0) {
      // Waiting options are served before the export, so a file or name for --export-profiles is
      // taken only when no value is still owed.
      if (!waiting.empty()) {
        // The reference is to the row in kOptions, not to the vector's element, so it outlives the
        // erase on the next line.
        const Option& option = *waiting.front();
        waiting.erase(waiting.begin());
        if (!TakeValue(option, std::string(option.name) + " " + argument, argument, line)) {
          return false;
        }
      } else if (!TakeExportArgument(argument, line)) {
        return UsageProblem(std::string("unexpected argument ") + argument);
      }
      continue;
    }
    const char* equals = std::strchr(argument, '=');
    const std::string name = OptionName(argument);
    const Option* option = FindOption(name);
    if (option == nullptr) {
      return UsageProblem("unknown option " + name);
    }
    // Null means there was no '='; "--log=" gives an empty string instead, which is a value and
    // may be refused as one.
    const char* value = equals == nullptr ? nullptr : equals + 1;
    if (value != nullptr && option->value == OptionValue::kNone) {
      return UsageProblem(name + " takes no value");
    }
    if (value == nullptr && option->value == OptionValue::kRequired) {
      // An option at the very end of the line waits too, and the check after the loop then reports
      // the missing value.
      if (index + 1 == argc || IsNextOption(index, argc, argv)) {
        waiting.push_back(option);
        continue;
      }
      // Advancing the index here keeps the loop from reading the value again as an argument of its
      // own.
      value = argv[++index];
    }
    const std::string given =
        equals != nullptr ? argument : value != nullptr ? name + " " + value : name;
    if (!TakeValue(*option, given, value, line)) {
      return false;
    }
  }
  // Only the first option still waiting is named; the others come up once that one is mended.
  if (!waiting.empty()) {
    return UsageProblem(std::string(waiting.front()->name) + " needs a value");
  }
  // Zero can only mean that no speed was given, since ReadSpeed refuses anything below 1.
  if (line.simSpeed != 0.0 && line.simulatedPort == 0) {
    return UsageProblem("--sim-speed needs --simulate");
  }
  return CheckTransfer(line);
}

// The column width is a minimum: a longer synopsis prints whole and pushes its description to the
// right.
void PrintHelp() {
  std::printf("%s\n\nOptions:\n", kUsage);
  for (const Option& option : kOptions) {
    std::printf("  %-23s %s\n", option.synopsis, option.description);
  }
}

// The simulated cells outlive the program, so that a resumed run goes on
// with the cell it left.
void KeepSimulatedCells() {
  const std::string folder = TelvorantStateFolder();
  // Without a state folder the simulator still starts; only the keeping of its cells is left out.
  if (folder.empty() || !CreatePrivateFolders(folder)) return;
  KeepSimCellsIn(folder + kPathSeparator + kSimulatedCellsFile);
  LogEvent(LogLevel::kInfo, "start", "simulated cells kept in %s/%s", folder.c_str(),
           kSimulatedCellsFile);
}

// The simulator's port kind is registered before the ports file is read, because that file can
// name a simulator. The command line's own simulator is attached last, after its state is reset
// and its cells have their folder.
void SetUpPorts(const CommandLine& line) {
  RegisterSimulatorPortKind();
  LoadPortsFile();
  // A simulator the ports file names costs the same.
  SetSimLineCost(line.simLineCost);
  if (line.simLineCost > 0) {
    LogEvent(LogLevel::kInfo, "start", "each simulated modem-line call takes %d us",
             line.simLineCost);
  }
  if (line.simulatedPort != 0) {
    ResetStationSimulator();
    KeepSimulatedCells();
    AttachStationSimulator(line.simulatedPort);
    // The speed stays 0 when none was given; the clock is then left alone, and the log line below
    // shows 1.
    if (line.simSpeed > 0.0) {
      SetWallClockSpeed(line.simSpeed);
    }

    LogEvent(LogLevel::kInfo, "start", "station simulator on COM%d, clock %g times faster",
             line.simulatedPort, line.simSpeed > 0.0 ? line.simSpeed : 1.0);
  }
}

// UseScreenRenderer returns the reason for a failure, or null when the screen can be used.
bool SelectScreen() {
  if (const char* problem = UseScreenRenderer(); problem != nullptr) {
    std::fprintf(stderr, "telvorant: %s\n", problem);
    LogEvent(LogLevel::kError, "start", "no screen: %s", problem);
    return false;
  }
  return true;
}

// The program's end waits this long at most for notices not yet sent.
constexpr std::chrono::seconds kNoticeFlushLimit{10};

// Turns the bit set into words for the log: "all" for the full set, otherwise the names of the set
// bits in enum order, separated by commas. An empty set gives an empty text.
std::string EventList(NoticeEventSet events) {
  if (events == kAllNoticeEvents) return "all";
  std::string list;
  for (int event = 0; event < kNoticeEventCount; ++event) {
    if ((events & EventBit(static_cast<NoticeEvent>(event))) != 0) {
      list += (list.empty() ? "" : ", ") +
              std::string(NoticeEventName(static_cast<NoticeEvent>(event)));
    }
  }
  return list;
}

// The notify.conf in force; a refused one says why on standard error and in
// the log.
NotifyConfigReading ReadNotices() {
  // An absent file is no error here and is not reported; callers tell it apart by the status.
  NotifyConfigReading reading = ReadNotifyConfig(NotifyConfigPath());
  if (reading.status == NotifyConfigStatus::kRefused) {
    std::fprintf(stderr, "telvorant: %s\n", reading.problem.c_str());
    LogEvent(LogLevel::kError, "notify", "%s", reading.problem.c_str());
  }
  return reading;
}

// Notices only where notify.conf sets a way out; else no thread and nothing
// loaded.
void StartConfiguredNotices() {
  // Nothing is returned, because the program runs on without notices when the file is absent or
  // refused, or when StartNotices returns false.
  const NotifyConfigReading reading = ReadNotices();
  const NotifyConfig& config = reading.config;
  if (reading.status != NotifyConfigStatus::kRead || !StartNotices(config)) return;
  if (config.desktop.configured) {
    LogEvent(LogLevel::kInfo, "notify", "desktop notices of %s",
             EventList(config.desktop.events).c_str());
  }
  if (config.hook.configured) {
    LogEvent(LogLevel::kInfo, "notify", "hook %s for %s", config.hook.command.c_str(),
             EventList(config.hook.events).c_str());
  }
  if (config.mail.configured) {
    LogEvent(LogLevel::kInfo, "notify", "mail through %s to %zu recipients for %s",
             config.mail.url.c_str(), config.mail.to.size(), EventList(config.mail.events).c_str());
  }
}

// Without a display unless the desktop is a way out.
int RunTestNotify() {
  const NotifyConfigReading reading = ReadNotices();
  // ReadNotices has already printed the reason, so only the status is left to give.
  if (reading.status == NotifyConfigStatus::kRefused) return EXIT_FAILURE;
  const NotifyConfig& config = reading.config;
  // With no way out set there is nothing to test, which counts as a failure. The message tells a
  // missing file from one that sets no way.
  if (!AnyWayConfigured(config)) {
    const std::string path = NotifyConfigPath();
    std::fprintf(stderr, "telvorant: %s %s\n", path.empty() ? "notify.conf" : path.c_str(),
                 reading.status == NotifyConfigStatus::kAbsent ? "does not exist"
                                                               : "sets no way for notices");
    return EXIT_FAILURE;
  }
  const std::string text = "telvorant on " + HostName() + ": a test notice (--test-notify)";
  int failures = 0;
  // The result of every way is printed and logged, even after one has failed; a single failure is
  // enough for a failing exit status.
  for (const WayOutcome& outcome : DeliverEveryWay(config, {NoticeEvent::kTest, 0, text, 1})) {
    if (outcome.result.delivered) {
      std::printf("%s: delivered\n", outcome.way);
    } else {
      std::printf("%s: not delivered: %s\n", outcome.way, outcome.result.reason.c_str());
      ++failures;
    }
    LogEvent(outcome.result.delivered ? LogLevel::kInfo : LogLevel::kWarning, "notify",
             "test notice by %s: %s", outcome.way,
             outcome.result.delivered ? "delivered" : outcome.result.reason.c_str());
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Without a display and without the user interface.
int RunProfileTransfer(const CommandLine& line) {
  // CheckTransfer has already refused import and export together, so the import file alone decides
  // which of them runs.
  const TransferReport report =
      line.importFile != nullptr
          ? ImportProfiles(line.importFile, line.replace)
          : ExportProfiles(line.exportFile, line.exportNames, line.exportForm);
  // Results go to standard output and problems to standard error, so a script can separate them;
  // the report's status becomes the program's exit status.
  for (const std::string& text : report.output) std::printf("%s\n", text.c_str());
  for (const std::string& text : report.errors) std::fprintf(stderr, "%s\n", text.c_str());
  return report.status;
}

int RunProgramCommand(const CommandLine& line) {
  // CheckProgramCommand has made sure that the profile is named and that just one of the commands
  // is given, so the flag alone can choose.
  const TransferReport report =
      line.getProgram
          ? PrintProgram(line.profileName, line.programChannel)
          : SetProgramFromFile(line.profileName, line.programChannel, line.setProgramFile);
  for (const std::string& text : report.output) std::printf("%s\n", text.c_str());
  for (const std::string& text : report.errors) std::fprintf(stderr, "%s\n", text.c_str());
  return report.status;
}

// The order matters. The store's path is set before anything reads or writes profiles, and the
// demo profile is written before an export or program command may need it. The commands that end
// the program return before the ports and the screen are set up, so they work without a display.
int Run(const CommandLine& line) {
  if (line.registryFile != nullptr) {
    SetRegistryStorePath(line.registryFile);
  }
  // A store that already holds profiles also counts as success, so the option can stay on the
  // command line for later starts.
  if (line.demoDataFolder != nullptr && !SeedDemoProfile(line.demoDataFolder)) {
    std::fprintf(stderr, "telvorant: the demo profile cannot be written to the registry store\n");
    return EXIT_FAILURE;
  }
  if (line.importFile != nullptr || line.exportRequested) {
    return RunProfileTransfer(line);
  }
  if (line.testNotify) {
    return RunTestNotify();
  }
  if (line.profileName != nullptr) {
    return RunProgramCommand(line);
  }
  SetUpPorts(line);
  if (!SelectScreen()) {
    return EXIT_FAILURE;
  }
  RegisterProgramIconResources();
  // The windows never wait for a line call.
  StationOnItsOwnThread = true;
  // The desktop's logout or reboot must not leave the currents on.
  QuitOnTerminationSignals();
  StartConfiguredNotices();
  const int quitCode = RunProgram();
  // Comes after the user interface has ended, so that notices raised during its last moments still
  // get their chance to go out.
  StopNotices(kNoticeFlushLimit);
  // Only kStartFailed becomes a failing status; any other quit code of the user interface counts
  // as a normal end.
  return quitCode == kStartFailed ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace

// Help and version are answered before the log's path is set and the first event is logged, so
// asking for them leaves no trace in the log. From there on, a start event and an exit event
// enclose the run.
int main(int argc, char** argv) {
  CommandLine line;
  // UsageProblem has already named the exact problem; the usage text follows it.
  if (!ParseCommandLine(argc, argv, line)) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kUsageError;
  }
  if (line.help) {
    PrintHelp();
    return EXIT_SUCCESS;
  }
  if (line.version) {
    std::printf("telvorant %s\n", TELVORANT_VERSION);
    return EXIT_SUCCESS;
  }
  // Must come before the first LogEvent, so that the start event already goes to the chosen log.
  if (line.logFile != nullptr) {
    SetEventLogPath(line.logFile);
  }
  LogEvent(LogLevel::kInfo, "start", "telvorant %s started", TELVORANT_VERSION);
  const int status = Run(line);
  LogEvent(LogLevel::kInfo, "exit", "telvorant ended with status %d", status);
  // A station thread stuck in a line call must not see the program's
  // objects destroyed under it.
  if (StationAbandoned()) {
    // Ends the process at once, without the destructors of static objects or atexit handlers,
    // which a return from main would run.
    std::_Exit(status);
  }
  return status;
}
