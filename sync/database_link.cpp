/*
 * Checks the connection text, opens the connection and words its errors for the log.
 * DatabaseTextProblem only parses and contacts no server, so it can refuse a text before
 * ConnectDatabase uses it. A connection that was opened belongs to the caller; one that failed is
 * finished here.
 */
#include "sync/database_link.h"

#include <cstring>

namespace {

std::string OneLine(std::string text) {
  // libpq ends its messages with a newline, which goes entirely; line breaks inside the text
  // become spaces.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.pop_back();
  }
  for (char& c : text) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  return text;
}

}  // namespace

std::string DatabaseTextProblem(const std::string& database) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(database.c_str(), &error);
  if (options == nullptr) {
    PQfreemem(error);
    return "not a connection URL or conninfo";
  }
  bool hasPassword = false;
  // PQconninfoParse fills in only what the text itself gives, so a password from PGPASSWORD or
  // ~/.pgpass is not found here.
  for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    if (std::strcmp(option->keyword, "password") == 0 && option->val != nullptr &&
        option->val[0] != '\0') {
      hasPassword = true;
    }
  }
  PQconninfoFree(options);
  return hasPassword ? "holds a password, which would show in the process list; "
                       "put it in ~/.pgpass or PGPASSWORD instead"
                     : std::string();
}

PGconn* ConnectDatabase(const std::string& database, std::string& problem) {
  // Ours first: the user's text, expanded in place of dbname, overrides them.
  const char* keywords[] = {"application_name", "connect_timeout", "dbname", nullptr};
  const char* values[] = {"telvorant-sync", "10", database.c_str(), nullptr};
  PGconn* connection = PQconnectdbParams(keywords, values, 1);
  if (connection != nullptr && PQstatus(connection) == CONNECTION_OK) {
    return connection;
  }
  // The message is copied before PQfinish frees the connection that holds it. libpq returns no
  // connection at all only when memory runs out.
  problem = connection != nullptr ? ConnectionProblem(connection) : "out of memory";
  PQfinish(connection);
  return nullptr;
}

std::string DatabaseName(PGconn* connection) {
  return std::string(PQdb(connection)) + " on " + PQhost(connection) + " as " + PQuser(connection);
}

std::string ConnectionProblem(PGconn* connection) { return OneLine(PQerrorMessage(connection)); }
