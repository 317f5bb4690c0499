// One data file followed into the database: what kind of file it is, the run
// it is stored as, and the lines read so far. Each call stores at most one
// bounded batch, so that many files share a pass fairly.
#pragma once

#include <cstdint>
#include <string>

#include <libpq-fe.h>

#include "datafile/data_file.h"
#include "sync/run_store.h"

enum class FileStage {
  Unread,     // not looked at yet, or its header is still being written
  NotData,    // no data-file header: left alone until it changes
  Following,  // stored as run `runId` up to `position`
};

// Which rows go into the database. Rows of one step are kept in the order of
// time; a row in the same second as the one before gets the next repeat
// number (a sample rate of 0 logs every service), a row earlier than the one
// before (a clock set back) is left out, since its key may already be taken.
struct RowKeeping {
  std::size_t rowsLooked = 0;  // rows of `contents.rows` decided on
  std::size_t step = 0;        // the step of row `rowsLooked`, counted from 1; 0 before any
  int64_t rowsStored = 0;
  int64_t rowsLeftOut = 0;
  bool hasKept = false;
  StoredSample lastKept;  // the last row kept
  StoredSample highest;   // the kept row with the highest key
};

struct FollowedFile {
  std::string path;
  FileStage stage = FileStage::Unread;
  std::string stateLogged;  // the last line logged about what the file is
  std::uint64_t seenSize = 0;  // size and identity when last looked at
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  int64_t runId = 0;
  // The complete lines before `position`, without the rows already stored:
  // what the reader needs to go on.
  DataFileContents contents;
  std::uint64_t position = 0;
  std::string lastLine;  // the last of those lines, CR LF included
  RowKeeping keeping;
  std::size_t stepsStored = 0;
  bool lastStepDated = true;  // the last step stored has its first row stored
  bool stuck = false;  // at a line too long to be one: nothing more until replaced
};

enum class FileSyncResult {
  Idle,       // nothing new
  Progress,   // stored a batch or learnt what the file is; there may be more
  Failed,     // the database failed: `problem` says why, the file starts over
};

// Forgets the run and the lines read, so that the next step looks the file
// up in the database again.
void StartFileOver(FollowedFile& file);

// Brings the file one batch further: finds out what it is and which run it
// is, or stores its next lines. `station` is the station's number.
FileSyncResult SyncFileStep(PGconn* connection, int64_t station, FollowedFile& file,
                            std::string& problem);
