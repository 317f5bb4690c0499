// telvorant-sync: follows the data files of a station's folders into a
// PostgreSQL database.
#include <cstdio>

#include "sync/database_link.h"
#include "sync/database_schema.h"
#include "sync/sync_loop.h"
#include "sync/sync_options.h"
#include "telvorant_version.h"

namespace {

// Exit status for a wrong command line and for a refused --database text alike.
constexpr int kUsageError = 2;

int UsageError(const std::string& problem) {
  // With an empty problem only the usage text is printed.
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", kSyncProgram, problem.c_str());
  }
  std::fputs(kSyncUsage, stderr);
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  const ParsedCommandLine parsed = ParseSyncCommandLine(argc, argv);
  switch (parsed.action) {
    case SyncAction::PrintHelp:
      std::fputs(kSyncUsage, stdout);
      std::fputs(kSyncHelp, stdout);
      return 0;
    case SyncAction::PrintVersion:
      std::printf("%s %s\n", kSyncProgram, TELVORANT_VERSION);
      return 0;
    // Needs no database, so it is answered before the --database text is examined.
    case SyncAction::PrintSchema:
      std::fputs(kDatabaseSchema, stdout);
      return 0;
    case SyncAction::UsageError:
      return UsageError(parsed.problem);
    case SyncAction::Sync:
      break;
  }
  // Reached only for SyncAction::Sync. The check must stay ahead of RunSync, so that a text
  // holding a password is never used to connect.
  const std::string refused = DatabaseTextProblem(parsed.options.database);
  if (!refused.empty()) {
    std::fprintf(stderr, "%s: --database: %s\n", kSyncProgram, refused.c_str());
    return kUsageError;
  }
  // What RunSync returns becomes the exit status of the program.
  return RunSync(parsed.options);
}
