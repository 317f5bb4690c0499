// telvorant-sync's main loop: the state kept between passes (the connection,
// the files followed, what the log last said), the passes over the folders,
// and the retries of a lost or refused connection.
#include "sync/sync_loop.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/log/event_log.h"
#include "platform/process/host_name.h"
#include "sync/data_folders.h"
#include "sync/database_link.h"
#include "sync/database_schema.h"
#include "sync/followed_file.h"
#include "sync/retry_wait.h"
#include "sync/run_store.h"
#include "sync/stop_signal.h"
#include "telvorant_version.h"

namespace {

constexpr char kLogPart[] = "sync";
constexpr int kPassPauseMilliseconds = 1000;
constexpr int kExitFailure = 1;

struct SyncState {
  std::string database;
  std::string station;
  std::vector<std::string> folders;
  bool once = false;
  PGconn* connection = nullptr;
  int64_t stationNumber = 0;
  std::map<std::string, FollowedFile> files;
  std::map<std::string, std::string> folderProblems;
  std::map<std::string, std::string> fileProblems;  // what was last logged per file
  bool filesRefused = false;                        // by the database, in any pass
  std::string linkState;  // what the log last said of the connection
  int retrySeconds = kFirstRetrySeconds;
};

void Complain(const char* what, const std::string& why) {
  std::fprintf(stderr, "%s: %s: %s\n", kSyncProgram, what, why.c_str());
}

// One log line per change of the connection's state.
void NoteLinkState(SyncState& state, LogLevel level, const std::string& text) {
  if (text != state.linkState) {
    LogEvent(level, kLogPart, "database: %s", text.c_str());
    state.linkState = text;
  }
}

bool Connect(SyncState& state, std::string& problem) {
  state.connection = ConnectDatabase(state.database, problem);
  if (state.connection == nullptr) {
    return false;
  }
  if (EnsureDatabaseSchema(state.connection, problem) &&
      StationNumber(state.connection, state.station, state.stationNumber, problem)) {
    return true;
  }
  PQfinish(state.connection);
  state.connection = nullptr;
  return false;
}

// Every file begins again from what the database holds, since a batch under
// way when the connection broke may or may not have been committed.
void Disconnect(SyncState& state) {
  PQfinish(state.connection);
  state.connection = nullptr;
  for (auto& [path, file] : state.files) {
    StartFileOver(file);
  }
}

// The files now in the folders: new ones added, vanished ones dropped.
bool ListFiles(SyncState& state, std::string& problem) {
  std::map<std::string, FollowedFile> listed;
  for (const std::string& folder : state.folders) {
    std::vector<std::string> paths;
    std::string why;
    const bool read = ListFolderFiles(folder, paths, why);
    std::string& known = state.folderProblems[folder];
    if (!read && known != why) {
      LogEvent(LogLevel::kError, kLogPart, "%s: cannot be read: %s", folder.c_str(), why.c_str());
    } else if (read && !known.empty()) {
      LogEvent(LogLevel::kInfo, kLogPart, "%s: readable again", folder.c_str());
    }
    known = read ? std::string() : why;
    if (!read && state.once) {
      problem = folder + ": " + why;
      return false;
    }
    for (std::string& path : paths) {
      auto found = state.files.find(path);
      if (found != state.files.end()) {
        listed.emplace(path, std::move(found->second));
      } else {
        FollowedFile& added = listed[path];
        added.path = path;
        added.storedPath = StoredPathOf(path);
      }
    }
  }
  state.files = std::move(listed);
  return true;
}

enum class PassResult { Idle, Progress, Failed };

// A file the database refused while the connection stayed: logged once per
// problem, and the other files go on.
void NoteFileRefused(SyncState& state, const FollowedFile& file, const std::string& problem) {
  std::string& known = state.fileProblems[file.path];
  if (known != problem) {
    LogEvent(LogLevel::kError, kLogPart, "%s: not stored: %s; the other files go on",
             file.storedPath.c_str(), problem.c_str());
    if (state.once) {
      std::fprintf(stderr, "%s: %s: not stored: %s\n", kSyncProgram, file.storedPath.c_str(),
                   problem.c_str());
    }
    known = problem;
  }
  state.filesRefused = true;
}

// Each file one step further; stops at the first failure of the connection.
PassResult SyncPass(SyncState& state, std::string& problem) {
  if (!ListFiles(state, problem)) {
    return PassResult::Failed;
  }
  PassResult result = PassResult::Idle;
  for (auto& [path, file] : state.files) {
    if (StopRequested()) {
      break;
    }
    std::string why;
    switch (SyncFileStep(state.connection, state.stationNumber, file, why)) {
      case FileSyncResult::Failed:
        if (PQstatus(state.connection) == CONNECTION_OK) {
          NoteFileRefused(state, file, why);
          break;
        }
        problem = file.storedPath + ": " + why;
        return PassResult::Failed;
      case FileSyncResult::Progress:
        state.fileProblems.erase(path);
        result = PassResult::Progress;
        break;
      case FileSyncResult::Idle:
        break;
    }
  }
  return result;
}

// Connects when there is no connection; false while there is none.
bool EnsureConnected(SyncState& state, int& exitStatus) {
  if (state.connection != nullptr) {
    return true;
  }
  std::string problem;
  if (Connect(state, problem)) {
    NoteLinkState(state, LogLevel::kInfo, "connected to " + DatabaseName(state.connection));
    state.retrySeconds = kFirstRetrySeconds;
    return true;
  }
  if (state.once) {
    Complain("database", problem);
    LogEvent(LogLevel::kError, kLogPart, "database: %s", problem.c_str());
    exitStatus = kExitFailure;
    return false;
  }
  NoteLinkState(state, LogLevel::kWarning, "unreachable: " + problem + "; trying again");
  WaitUnlessStopped(state.retrySeconds * 1000);
  state.retrySeconds = NextRetrySeconds(state.retrySeconds);
  return false;
}

// A failed pass: a lost connection becomes a state to recover from, any
// other error is logged once and the pass tried again.
void AfterFailedPass(SyncState& state, const std::string& problem) {
  if (PQstatus(state.connection) != CONNECTION_OK) {
    NoteLinkState(state, LogLevel::kWarning, "connection lost: " + problem);
    Disconnect(state);
    return;
  }
  NoteLinkState(state, LogLevel::kError, problem);
  WaitUnlessStopped(kPassPauseMilliseconds);
}

int Follow(SyncState& state) {
  int exitStatus = 0;
  while (!StopRequested()) {
    if (!EnsureConnected(state, exitStatus)) {
      if (exitStatus != 0) {
        return exitStatus;
      }
      continue;
    }
    std::string problem;
    const PassResult pass = SyncPass(state, problem);
    if (pass == PassResult::Failed) {
      if (state.once) {
        std::fprintf(stderr, "%s: %s\n", kSyncProgram, problem.c_str());
        LogEvent(LogLevel::kError, kLogPart, "%s", problem.c_str());
        return kExitFailure;
      }
      AfterFailedPass(state, problem);
    } else if (pass == PassResult::Idle) {
      if (state.once) {
        return state.filesRefused ? kExitFailure : 0;
      }
      WaitUnlessStopped(kPassPauseMilliseconds);
    }
  }
  return 0;
}

}  // namespace

int RunSync(const SyncOptions& options) {
  SyncState state;
  state.database = options.database;
  state.station = options.station.empty() ? HostName() : options.station;
  state.once = options.once;
  for (const std::string& folder : options.folders) {
    std::string absolute;
    std::string problem;
    if (!FindFolder(folder, absolute, problem)) {
      Complain(folder.c_str(), problem);
      return kExitFailure;
    }
    state.folders.push_back(absolute);
  }
  SetEventLogPath(options.logPath.empty() ? nullptr : options.logPath.c_str(), kSyncProgram);
  CatchStopSignals();
  std::string folders;
  for (const std::string& folder : state.folders) {
    folders += " " + folder;
  }
  LogEvent(LogLevel::kInfo, kLogPart, "%s %s started: station %s,%s%s", kSyncProgram,
           TELVORANT_VERSION, state.station.c_str(), state.once ? " once," : "", folders.c_str());
  const int exitStatus = Follow(state);
  PQfinish(state.connection);
  LogEvent(LogLevel::kInfo, kLogPart, "%s ended%s", kSyncProgram,
           StopRequested() ? " on a stop signal" : "");
  return exitStatus;
}
