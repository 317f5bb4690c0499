// What the sync tests share: this process's own PostgreSQL server with a
// fresh database per test, a private data folder, data files written piece by
// piece as a run writes them, and the telvorant-sync program started as a
// process of its own.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/sync/postgres_server.h"

namespace sync_fixture {

// Long enough for any sane run here; only a hung program meets it.
inline constexpr int kLongestWaitSeconds = 60;

inline postgres_server::Server* server = nullptr;
inline std::string serverProblem;

// The server, started at the first call of this process; nullptr with
// `serverProblem` set where it cannot start.
inline postgres_server::Server* TestServer() {
  static bool tried = false;
  static std::unique_ptr<postgres_server::Server> started;
  if (!tried) {
    tried = true;
    started = std::make_unique<postgres_server::Server>();
    if (started->Start(serverProblem)) {
      server = started.get();
    }
  }
  return server;
}

inline void Pause(int milliseconds) {
  const timespec slice{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&slice, nullptr);
}

// Polls `done` until it holds or the longest wait is over.
inline bool WaitUntil(const std::function<bool()>& done) {
  for (int waited = 0; waited < kLongestWaitSeconds * 1000; waited += 50) {
    if (done()) {
      return true;
    }
    Pause(50);
  }
  return done();
}

// The programs started and not yet waited for: a test that ends early (a
// failed assertion) must not leave a follower running.
inline std::vector<pid_t> running;

inline void Forget(pid_t child) {
  running.erase(std::remove(running.begin(), running.end(), child), running.end());
}

// The program as its own process, standard output and error into `output`.
inline pid_t StartSync(const std::vector<std::string>& arguments, const std::string& output) {
  std::vector<std::string> all{TELVORANT_SYNC_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const pid_t child = postgres_server::StartProcess(all, output, false);
  if (child > 0) running.push_back(child);
  return child;
}

// The exit status, or -1 for a program killed by a signal (or by this wait,
// when it hung).
inline int WaitForExit(pid_t child) {
  int status = 0;
  const bool ended = WaitUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
  Forget(child);
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends every program a test left running.
inline void EndRunning() {
  for (const pid_t child : running) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  running.clear();
}

inline std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

inline std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

inline int CountLinesWith(const std::string& text, const std::string& part) {
  int count = 0;
  for (const std::string& line : LinesOf(text)) {
    count += line.find(part) != std::string::npos ? 1 : 0;
  }
  return count;
}

using Table = std::vector<std::vector<std::string>>;

// A database of the test's own on the process's server, and a data folder,
// on top of the fixture `Base`.
template <class Base>
class SyncTestOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) {
      return;
    }
    if (TestServer() == nullptr) {
      GTEST_SKIP() << "no PostgreSQL server here: " << serverProblem;
    }
    static int made = 0;
    name_ = "lab" + std::to_string(++made);
    ASSERT_TRUE(server->CreateDatabase(name_));
    std::string pattern =
        (std::filesystem::temp_directory_path() / "telvorant-sync-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    data_ = folder_ + "/data";
    std::filesystem::create_directory(data_);
  }

  void TearDown() override {
    EndRunning();
    if (connection_ != nullptr) {
      PQfinish(connection_);
    }
    if (!folder_.empty()) {
      std::filesystem::remove_all(folder_);
    }
    Base::TearDown();
  }

  std::string Database() const { return server->Database(name_); }

  // The usual arguments: this database, a log in the test's folder.
  std::vector<std::string> SyncArguments(const std::string& station,
                                         const std::vector<std::string>& folders, bool once) const {
    std::vector<std::string> arguments{"--database", Database(), "--station",
                                       station,      "--log",    LogPath()};
    if (once) {
      arguments.push_back("--once");
    }
    arguments.insert(arguments.end(), folders.begin(), folders.end());
    return arguments;
  }

  int SyncOnce(const std::string& station = "A") {
    return WaitForExit(StartSync(SyncArguments(station, {data_}, true), OutputPath()));
  }

  pid_t StartFollowing(const std::string& station = "A") {
    return StartSync(SyncArguments(station, {data_}, false), OutputPath());
  }

  // SIGTERM, then the exit status.
  static int Stop(pid_t child) {
    kill(child, SIGTERM);
    return WaitForExit(child);
  }

  std::string LogPath() const { return folder_ + "/sync.log"; }
  std::string OutputPath() const { return folder_ + "/output.txt"; }
  std::string DataPath(const std::string& name) const { return data_ + "/" + name; }

  Table Query(const std::string& sql) {
    if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
      PQfinish(connection_);
      connection_ = PQconnectdb(Database().c_str());
    }
    PGresult* result = PQexec(connection_, sql.c_str());
    Table table;
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
      for (int row = 0; row < PQntuples(result); ++row) {
        table.emplace_back();
        for (int column = 0; column < PQnfields(result); ++column) {
          table.back().push_back(PQgetvalue(result, row, column));
        }
      }
    }
    PQclear(result);
    return table;
  }

  // The one value of a query, empty when there is none (or no server).
  std::string Value(const std::string& sql) {
    const Table table = Query(sql);
    return table.empty() || table[0].empty() ? std::string() : table[0][0];
  }

  long long Count(const std::string& sql) { return std::atoll(Value(sql).c_str()); }

  std::string name_;
  std::string folder_;
  std::string data_;
  PGconn* connection_ = nullptr;
};

using SyncTest = SyncTestOn<::testing::Test>;

}  // namespace sync_fixture
