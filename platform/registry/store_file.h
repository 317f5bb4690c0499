// The store file on disk: where it lives, the advisory lock that orders the
// running copies, reading it again when another copy changed it, the atomic
// rewrite, and moving aside a file that cannot be parsed.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/registry/registry_store.h"

// What tells one version of the file from another.
struct StoreIdentity {
  bool exists;
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};

// The tree as last read from or written to `path`.
struct RegistryStore {
  std::string path;
  bool loaded;  // false: read the file before the next use
  StoreIdentity identity;
  // The lock file's save count when the tree was read or written: a rewrite
  // can bring back the old inode, size and time (inodes are reused at once,
  // and file times only move with the kernel's tick).
  uint64_t saves;
  RegistryKey root;
  // A file that could not be read or moved aside is left alone: the tree is
  // empty and nothing may be written over it.
  bool blocked;
};

// TELVORANT_REGISTRY, else $XDG_CONFIG_HOME/telvorant/user.reg, else
// ~/.config/telvorant/user.reg; empty when there is no home folder.
std::string DefaultStorePath();

// An exclusive advisory lock on "<store>.lock", taken by the constructor
// (creating the store's folder, mode 0700, when missing) and released by the
// destructor. Opened per operation so that a forked copy never shares it.
// The lock file counts the saves made under it.
class StoreLock {
 public:
  explicit StoreLock(const std::string& storePath);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return fd_ >= 0; }
  // 0 when the lock is not held or nothing was saved yet.
  uint64_t Saves() const;
  void CountSave(uint64_t saves) const;

 private:
  int fd_ = -1;
};

// Brings `store` up to date with its file. A file that cannot be parsed is
// moved aside (only while the lock is held) with one line on standard error.
void RefreshStore(RegistryStore& store, const StoreLock& lock);

// Writes the tree to a temporary file beside the store, flushes it and
// renames it over the store (mode 0600), then counts the save in the lock.
// False when that failed; the store file is then unchanged.
bool SaveStore(RegistryStore& store, const StoreLock& lock);
