// The one connection to the lab database: the connection text checked for a
// password before anything else, then opened with libpq.
#pragma once

#include <libpq-fe.h>

#include <string>

// Empty when `database` is a URL or conninfo libpq understands and carries
// no password; otherwise why it is refused. The text itself is never echoed,
// since it may hold the very password it is refused for.
std::string DatabaseTextProblem(const std::string& database);

// Opens the connection; nullptr with `problem` set when it failed.
PGconn* ConnectDatabase(const std::string& database, std::string& problem);

// "db on host as user", for the log.
std::string DatabaseName(PGconn* connection);

// The server's last error on `connection`, on one line.
std::string ConnectionProblem(PGconn* connection);
