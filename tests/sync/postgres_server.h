// A PostgreSQL server of a test's own: a cluster made with initdb in a
// temporary folder, listening only on a Unix socket there, run as an
// unprivileged user when the test runs as root, removed at the end. Tests and
// benchmarks skip where Debian's postgresql package is not installed.
#pragma once

#include <fcntl.h>
#include <glob.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace postgres_server {

// Starts `arguments` without a shell, standard output and error into the
// file `output` (appended to, or emptied first); the process, or -1.
inline pid_t StartProcess(const std::vector<std::string>& arguments, const std::string& output,
                          bool append) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    child = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Runs `arguments` to their end, output appended to `output`; the exit
// status, -1 when it could not start or was killed.
inline int RunCommand(const std::vector<std::string>& arguments,
                      const std::string& output = "/dev/null") {
  const pid_t child = StartProcess(arguments, output, true);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return -1;
  }
  return WEXITSTATUS(status);
}

// The newest installed server's programs, empty when there is none.
inline std::string ServerPrograms() {
  glob_t found{};
  std::string folder;
  if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    std::vector<std::string> paths(found.gl_pathv, found.gl_pathv + found.gl_pathc);
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
      return std::strtol(a.c_str() + 20, nullptr, 10) < std::strtol(b.c_str() + 20, nullptr, 10);
    });
    folder = std::filesystem::path(paths.back()).parent_path().string();
  }
  globfree(&found);
  return folder;
}

class Server {
 public:
  Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  ~Server() { Remove(); }

  // Makes and starts the cluster; false with `why` when that cannot be done
  // here.
  bool Start(std::string& why) {
    programs_ = ServerPrograms();
    if (programs_.empty()) {
      why = "no PostgreSQL server installed (Debian's postgresql package)";
      return false;
    }
    std::string pattern = "/tmp/telvorant-pg-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      why = "no temporary folder";
      return false;
    }
    folder_ = pattern;
    if (getuid() == 0 && !UseUnprivilegedUser(why)) {
      return false;
    }
    if (RunAsServerUser({programs_ + "/initdb", "-D", folder_ + "/data", "-A", "trust", "-U",
                         "postgres", "--no-sync", "-E", "UTF8", "--locale=C"}) != 0) {
      why = "initdb failed (see " + folder_ + "/commands.log)";
      return false;
    }
    if (!Resume()) {
      why = "the server did not start (see " + folder_ + "/server.log)";
      return false;
    }
    return true;
  }

  // Stops the server quickly, keeping its cluster for Resume.
  bool Pause() {
    return RunAsServerUser(
               {programs_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "fast", "-w", "stop"}) == 0;
  }

  bool Resume() {
    return RunAsServerUser({programs_ + "/pg_ctl", "-D", folder_ + "/data", "-l",
                            folder_ + "/server.log", "-w", "-o",
                            "-k " + folder_ + " -c listen_addresses= -c fsync=off", "start"}) == 0;
  }

  // The conninfo of database `name` on this server.
  std::string Database(const std::string& name) const {
    return "host=" + folder_ + " user=postgres dbname=" + name;
  }

  // A new, empty database.
  bool CreateDatabase(const std::string& name) {
    PGconn* connection = PQconnectdb(Database("postgres").c_str());
    PGresult* result = PQexec(connection, ("CREATE DATABASE " + name).c_str());
    const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    PQfinish(connection);
    return made;
  }

  const std::string& Folder() const { return folder_; }

 private:
  bool UseUnprivilegedUser(std::string& why) {
    for (const char* name : {"postgres", "nobody"}) {
      if (const passwd* user = getpwnam(name)) {
        user_ = name;
        if (chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
          why = "the temporary folder cannot be given to " + user_;
          return false;
        }
        return true;
      }
    }
    why = "no unprivileged user to run the server as";
    return false;
  }

  int RunAsServerUser(std::vector<std::string> arguments) {
    if (!user_.empty()) {
      arguments.insert(arguments.begin(),
                       {"setpriv", "--reuid=" + user_, "--regid=" + user_, "--clear-groups", "--"});
    }
    return RunCommand(arguments, folder_ + "/commands.log");
  }

  void Remove() {
    if (folder_.empty()) {
      return;
    }
    RunAsServerUser(
        {programs_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string programs_;
  std::string folder_;
  std::string user_;
};

}  // namespace postgres_server
