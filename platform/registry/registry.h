// The registry operations on HKEY_CURRENT_USER: keys by handle, values as
// exact bytes with a type, and Windows' result codes; on Linux kept in one
// REGEDIT4 text file.
#pragma once

#include <string>

#include "platform/last_error.h"
#include "win32/registry.h"

// The store file from the next operation on (the program's --registry FILE):
// `path`, or with null or "" the default (TELVORANT_REGISTRY, else
// $XDG_CONFIG_HOME/telvorant/user.reg, else ~/.config/telvorant/user.reg).
// Always drops what was read so far, so the next operation reads the file.
void SetRegistryStorePath(const char* path);
// The file the store reads and writes (its symbolic links followed); empty
// when there is none.
std::string RegistryStoreFile();

// A key that this program keeps for itself while it runs (a profile that a
// running Telvorant has open), so that another program can tell: false when
// another program, or another hold of this one, has it already. One key at a
// time; a new hold releases the last, and so does the end of the program,
// however it ends.
bool HoldRegistryKey(const char* keyPath);
void ReleaseRegistryKey();

// Many operations, one save: from BeginRegistryBatch to EndRegistryBatch the
// store's lock is held and changes stay in memory; EndRegistryBatch writes
// them at once, or gives ERROR_REGISTRY_IO_FAILED and keeps none of them.
// Batches do not nest.
void BeginRegistryBatch();
LSTATUS EndRegistryBatch();

// --- Test hook (never used by the program's logic) ---

// Keys opened and not yet closed (HKEY_CURRENT_USER not counted).
int OpenRegistryKeyCount();
// Operations run against the store since the program started.
unsigned long long RegistryOperationCount();
