// The lab database: four tables and four views, created where missing and
// brought up to date in place.
#pragma once

#include <libpq-fe.h>

#include <string>

// The statements that create every table, index and view; the same text
// `--schema` prints.
extern const char kDatabaseSchema[];

// Creates what is missing under a lock, so that two stations starting at
// once against an empty database do not collide. False with `problem` set
// when the server refused.
bool EnsureDatabaseSchema(PGconn* connection, std::string& problem);
