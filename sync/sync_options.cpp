// telvorant-sync's usage and help texts and the reading of its command line:
// options as "--name VALUE" or "--name=VALUE", anything else a folder ("--"
// makes the rest folders), --help and --version ending the reading at once.
#include "sync/sync_options.h"

#include <cstring>
#include <string_view>

const char kSyncUsage[] =
    "usage: telvorant-sync --database URL [--station NAME] [--once] [--log FILE|-] FOLDER...\n"
    "       telvorant-sync --schema | --help | --version\n";

const char kSyncHelp[] =
    "Follows the data files in each FOLDER into a PostgreSQL database.\n"
    "\n"
    "  --database URL   the database, as postgresql://user@host/db or host=... dbname=...;\n"
    "                   the password comes from ~/.pgpass or PGPASSWORD, never from URL\n"
    "  --station NAME   the station the files belong to (default: the host name)\n"
    "  --once           sync what is there now, then exit\n"
    "  --log FILE|-     the log's file, or - for standard error\n"
    "                   (default: $XDG_STATE_HOME/telvorant/telvorant-sync.log)\n"
    "  --schema         print the database schema and exit\n"
    "  --help           print this help and exit\n"
    "  --version        print the version and exit\n";

namespace {

// "--name VALUE" or "--name=VALUE"; advances `index` past what it took.
bool TakeValue(int argc, char** argv, int& index, std::string_view name, std::string& value,
               bool& missing) {
  const std::string_view argument = argv[index];
  if (argument == name) {
    if (index + 1 >= argc) {
      // The option was recognised, so true is returned even without a value; the caller then
      // reports the missing value and not an unknown option.
      missing = true;
      return true;
    }
    // The next argument is taken as it stands, even with a leading dash, so that --log - works.
    value = argv[++index];
    return true;
  }
  // The size test comes first, so that the character after the name exists. Asking for = there
  // keeps a longer name such as --logs=x from matching --log; --log= gives an empty value.
  if (argument.size() > name.size() && argument.substr(0, name.size()) == name &&
      argument[name.size()] == '=') {
    value = std::string(argument.substr(name.size() + 1));
    return true;
  }
  return false;
}

ParsedCommandLine UsageError(std::string problem) {
  ParsedCommandLine parsed;
  parsed.action = SyncAction::UsageError;
  parsed.problem = std::move(problem);
  return parsed;
}

}  // namespace

ParsedCommandLine ParseSyncCommandLine(int argc, char** argv) {
  ParsedCommandLine parsed;
  parsed.action = SyncAction::Sync;
  SyncOptions& options = parsed.options;
  bool onlyFolders = false;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    bool missing = false;
    // Emptiness is tested before argument[0] is read. A lone dash counts as a folder here.
    if (onlyFolders || argument.empty() || argument[0] != '-' || argument == "-") {
      options.folders.emplace_back(argument);
    } else if (argument == "--") {
      onlyFolders = true;
    } else if (argument == "--help") {
      parsed.action = SyncAction::PrintHelp;
      return parsed;
    } else if (argument == "--version") {
      parsed.action = SyncAction::PrintVersion;
      return parsed;
    } else if (argument == "--schema") {
      // Reading goes on, so a later bad option is still an error and a later --help or --version
      // wins.
      parsed.action = SyncAction::PrintSchema;
    } else if (argument == "--once") {
      options.once = true;
    } else if (!TakeValue(argc, argv, index, "--database", options.database, missing) &&
               !TakeValue(argc, argv, index, "--station", options.station, missing) &&
               !TakeValue(argc, argv, index, "--log", options.logPath, missing)) {
      // Reached when none of the three calls matched; the && chain stops at the first match, so at
      // most one of them moves index.
      return UsageError("unknown option " + std::string(argument));
    }
    // argument still names the option, since it was taken before TakeValue could move index.
    if (missing) {
      return UsageError("option " + std::string(argument) + " needs a value");
    }
  }
  // Printing the schema needs neither a database nor a folder, so the checks below are skipped.
  if (parsed.action == SyncAction::PrintSchema) {
    return parsed;
  }
  // An empty value, as from --database=, is treated like an absent option.
  if (options.database.empty()) {
    return UsageError("--database is missing");
  }
  if (options.folders.empty()) {
    return UsageError("no FOLDER given");
  }
  return parsed;
}
