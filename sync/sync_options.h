// The command line of telvorant-sync: what to do, and for a sync the
// database, the station's name, the folders and how long to keep at it.
#pragma once

#include <string>
#include <vector>

inline constexpr char kSyncProgram[] = "telvorant-sync";

struct SyncOptions {
  std::string database;  // a libpq URL or conninfo, without a password
  std::string station;   // empty: the host name
  std::string logPath;   // empty: the default log; "-" standard error
  bool once = false;
  std::vector<std::string> folders;
};

enum class SyncAction { Sync, PrintSchema, PrintHelp, PrintVersion, UsageError };

struct ParsedCommandLine {
  SyncAction action = SyncAction::UsageError;
  SyncOptions options;
  std::string problem;  // for UsageError: the line before the usage, or empty
};

ParsedCommandLine ParseSyncCommandLine(int argc, char** argv);

// The usage line and the options with one line each, for --help.
extern const char kSyncUsage[];
extern const char kSyncHelp[];
