// One data file followed into the database: what kind of file it is, the run
// it is stored as, and the lines read so far. Each call stores at most one
// bounded batch, so that many files share a pass fairly.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <string>

#include "sync/run_lines.h"

enum class FileStage {
  Unread,     // not looked at yet, or its header is still being written
  NotData,    // no data-file header: left alone until it changes
  Following,  // stored as run `run.runId` up to `run.position`
};

struct FollowedFile {
  std::string path;
  std::string storedPath;  // as the database keeps it (StoredPathOf)
  FileStage stage = FileStage::Unread;
  std::string stateLogged;     // the last line logged about what the file is
  std::uint64_t seenSize = 0;  // size and identity when last looked at
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  RunLines run;
  bool stuck = false;  // at a line too long to be one: nothing more until replaced
  int channel = 0;            // the run's, from the file's header
  std::string recordStored;  // the run record's text as last stored with the run
};

enum class FileSyncResult {
  Idle,      // nothing new
  Progress,  // stored a batch or learnt what the file is; there may be more
  Failed,    // the database refused or failed: `problem` says why, the file
             // starts over
};

// Forgets the run and the lines read, so that the next step looks the file
// up in the database again.
void StartFileOver(FollowedFile& file);

// Brings the file one batch further: finds out what it is and which run it
// is, or stores its next lines. `station` is the station's number.
FileSyncResult SyncFileStep(PGconn* connection, int64_t station, FollowedFile& file,
                            std::string& problem);
