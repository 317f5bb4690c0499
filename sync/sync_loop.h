// The program's work: passes over the folders, each file one batch further
// per pass, with the database connection kept as a state: lost, it is tried
// again with a growing pause of up to a minute.
#pragma once

#include "sync/sync_options.h"

// Runs until the folders are synced (--once) or a stop is asked for; the
// program's exit status. Errors go to standard error as one line each.
int RunSync(const SyncOptions& options);
