// The store file on disk: where it lives, what kind of file it may be, the
// advisory lock that orders the running copies, reading it again when another
// copy changed it, the atomic rewrite, and moving aside a file that cannot be
// parsed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/registry/regedit_format.h"

// What tells one version of the file from another.
struct StoreIdentity {
  bool exists;
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};

// What the store may do with its path, found at its first use.
enum class StoreAccess {
  kOwnFile,     // missing, or a regular file of this user: read and written
  kOtherUser,   // a regular file of another user: read, never written
  kMemoryOnly,  // not a regular file (device, FIFO, folder): never touched
};

// The tree as last read from or written to `path`.
struct RegistryStore {
  std::string path;  // as chosen; a symbolic link is written through
  bool loaded;       // false: read the file before the next use
  StoreIdentity identity;
  // The lock file's save count when the tree was read or written: a rewrite
  // can bring back the old inode, size and time (inodes are reused at once,
  // and file times only move with the kernel's tick).
  uint64_t saves;
  RegeditTree tree;
  // A file that could not be read or moved aside is left alone: nothing may
  // be written over it.
  bool blocked;
  bool inspected;  // the path's kind was checked
  StoreAccess access;
  bool swept;         // a temporary left by a killed save was looked for
  bool savesFailing;  // the last save failed (it was logged)
};

// TELVORANT_REGISTRY, else $XDG_CONFIG_HOME/telvorant/user.reg, else
// ~/.config/telvorant/user.reg; empty when there is no home folder.
std::string DefaultStorePath();

// Checks the kind and owner of the store's file once, before anything is
// created beside it; a path the store may not write is named in one line on
// standard error and in the log.
void InspectStore(RegistryStore& store);

// The file that is read and written: the path with its symbolic links
// followed.
std::string StoreFilePath(const RegistryStore& store);

// An exclusive advisory lock on "<store file>.lock", taken by the constructor
// (creating the store's folder, mode 0700, when missing) and released by the
// destructor; none for an empty path. Opened per operation so that a forked
// copy never shares it. The lock file counts the saves made under it.
class StoreLock {
 public:
  explicit StoreLock(const std::string& filePath);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return fd_ >= 0; }
  // 0 when the lock is not held or nothing was saved yet.
  uint64_t Saves() const;
  bool CountSave(uint64_t saves) const;
  // Why the lock is not held (an errno value).
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Brings `store` up to date with its file; at the first refresh under the
// lock a temporary left by a killed save is removed. A file that cannot be
// parsed is moved aside (only while the lock is held), and a Version 5.00
// export kept beside it and rewritten as REGEDIT4, each with one line on
// standard error and in the log.
void RefreshStore(RegistryStore& store, const StoreLock& lock);

// Writes the tree to a temporary file beside the store file, flushes it,
// renames it over the store file (mode 0600) and flushes the folder, then
// counts the save in the lock. False when any of that failed (the first
// failure after a success is logged with its reason); the store file is then
// unchanged, or replaced but perhaps not yet durable.
bool SaveStore(RegistryStore& store, const StoreLock& lock);
