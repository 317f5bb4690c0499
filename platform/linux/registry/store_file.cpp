// The store file: location, kind and owner, lock, change detection, atomic
// rewrite, and moving aside a damaged file.
#include "platform/linux/registry/store_file.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"
#include "platform/log/event_log.h"

namespace {

constexpr mode_t kFileMode = 0600;
// As the kernel's own limit on links followed in one path.
constexpr int kMostLinksFollowed = 40;
constexpr char kLogPart[] = "registry";

StoreIdentity IdentityOf(const struct stat& status) {
  return StoreIdentity{true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

constexpr StoreIdentity kNoFile{false, 0, 0, 0, {0, 0}};

bool SameIdentity(const StoreIdentity& a, const StoreIdentity& b) {
  if (a.exists != b.exists) return false;
  return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                       a.modified.tv_sec == b.modified.tv_sec &&
                       a.modified.tv_nsec == b.modified.tv_nsec);
}


bool ReadWhole(int fd, std::string& text) {
  char chunk[65536];
  while (true) {
    const ssize_t count = read(fd, chunk, sizeof chunk);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    text.append(chunk, static_cast<size_t>(count));
  }
}

bool WriteWhole(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t count = write(fd, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(count);
  }
  return true;
}

// A file system that cannot flush a folder says so with EINVAL: there is
// nothing more to make durable there.
bool SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return synced;
}

// "<path><ending>-<local time>", with "-2", "-3"... for later attempts.
std::string AsideName(const std::string& path, const char* ending, int attempt) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = path + ending + stamp;
  // Appended piece by piece: GCC 12 at -O3 takes a literal plus a temporary
  // string for an overlapping copy (a false -Wrestrict).
  if (attempt > 0) {
    name += '-';
    name += std::to_string(attempt + 1);
  }
  return name;
}

// Renames without ever replacing an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) == 0) return true;
  const int error = errno;
  unlink(to.c_str());
  errno = error;
  return false;
}

// The damaged file's new name, or empty (errno set) when it could not move.
std::string MoveAside(const std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string target = AsideName(path, ".bad-", attempt);
    if (RenameNoReplace(path, target)) return target;
    if (errno != EEXIST) return {};
  }
  return {};
}

// A new file `path` holding `text`, flushed; false (errno set) when it exists
// or cannot be written.
bool WriteNewFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd < 0) return false;
  const bool written = WriteWhole(fd, text) && fsync(fd) == 0;
  const int error = errno;
  close(fd);
  if (!written) unlink(path.c_str());
  errno = error;
  return written;
}

// The copy's name, or empty (errno set) when no copy could be made.
std::string KeepCopy(const std::string& path, const std::string& text) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string target = AsideName(path, ".v5-", attempt);
    if (WriteNewFile(target, text)) return target;
    if (errno != EEXIST) return {};
  }
  return {};
}

StoreIdentity CurrentIdentity(const std::string& path) {
  struct stat status {};
  if (path.empty() || stat(path.c_str(), &status) != 0) return kNoFile;
  return IdentityOf(status);
}

// One line on standard error and in the log.
void Report(LogLevel level, const std::string& message) {
  std::fprintf(stderr, "telvorant: %s\n", message.c_str());
  LogEvent(level, kLogPart, "%s", message.c_str());
}

void Block(RegistryStore& store, const StoreIdentity& identity, const char* what,
           const char* reason) {
  Report(LogLevel::kError, "registry store " + store.path + " cannot be " + what + " (" + reason +
                               "); going on with an empty store and leaving the file as it is");
  store.identity = identity;
  store.blocked = true;
}

void SetAsideDamaged(RegistryStore& store, const StoreIdentity& identity,
                     const RegeditReading& reading, bool lockHeld) {
  const std::string target = lockHeld ? MoveAside(StoreFilePath(store)) : std::string();
  if (target.empty()) {
    Block(store, identity, "parsed and could not be moved aside",
          std::strerror(lockHeld ? errno : ENOLCK));
    return;
  }
  Report(LogLevel::kError, "registry store " + store.path + " cannot be parsed (line " +
                               std::to_string(reading.line) + ": " + reading.problem +
                               "); moved it to " + target + " and started with an empty store");
  store.identity = kNoFile;
}

// A Version 5.00 export given as the store is kept as it was and the store
// rewritten in its own form at once, so that nothing it held is lost to the
// conversion.
void RewriteVersion5Store(RegistryStore& store, const std::string& text, const StoreLock& lock) {
  std::string copy;
  std::string reason;
  if (!lock.held()) {
    reason = std::strerror(lock.error() != 0 ? lock.error() : ENOLCK);
  } else if (copy = KeepCopy(StoreFilePath(store), text); copy.empty()) {
    reason = std::strerror(errno);
  } else if (!SaveStore(store, lock)) {
    unlink(copy.c_str());
    reason = "the store cannot be written";
  }
  if (!reason.empty()) {
    Report(LogLevel::kWarning, "registry store " + store.path +
                                   " is a Version 5.00 export that cannot be rewritten as "
                                   "REGEDIT4 (" + reason + "); reading it and writing nothing "
                                   "to it");
    store.blocked = true;
    return;
  }
  Report(LogLevel::kInfo, "registry store " + store.path +
                              " was a Version 5.00 export; kept it as " + copy +
                              " and rewrote the store as REGEDIT4");
}

void LoadStore(RegistryStore& store, const StoreLock& lock) {
  store.tree = RegeditTree{};
  store.blocked = false;
  store.loaded = true;
  store.identity = kNoFile;
  if (store.path.empty()) return;
  const std::string file = StoreFilePath(store);
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT) Block(store, CurrentIdentity(file), "read", std::strerror(error));
    return;
  }
  std::string text;
  struct stat status {};
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const bool read = regular && ReadWhole(fd, text);
  const int error = errno;
  close(fd);
  if (!read) {
    Block(store, CurrentIdentity(file), "read",
          regular ? std::strerror(error) : "not a regular file");
    return;
  }
  const StoreIdentity identity = IdentityOf(status);
  const RegeditReading reading = ReadRegeditText(text, store.tree);
  if (!reading.ok) {
    store.tree = RegeditTree{};
    SetAsideDamaged(store, identity, reading, lock.held());
    return;
  }
  store.identity = identity;
  if (reading.form == RegeditForm::kVersion5) RewriteVersion5Store(store, text, lock);
}

// A save killed between writing its temporary and renaming it leaves the
// temporary behind; under the lock no save of another copy is under way.
void SweepTemporary(RegistryStore& store, const StoreLock& lock) {
  if (store.swept || !lock.held()) return;
  store.swept = true;
  const std::string temporary = StoreFilePath(store) + ".tmp";
  if (unlink(temporary.c_str()) == 0) {
    LogEvent(LogLevel::kWarning, kLogPart, "removed %s, left by a save that did not finish",
             temporary.c_str());
  }
}

void NoteSaveFailure(RegistryStore& store, const char* what, int error) {
  if (store.savesFailing) return;
  store.savesFailing = true;
  LogEvent(LogLevel::kError, kLogPart, "registry store %s cannot be written: %s: %s",
           store.path.c_str(), what, std::strerror(error));
}

}  // namespace

std::string DefaultStorePath() {
  const char* chosen = std::getenv("TELVORANT_REGISTRY");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::string(config) + "/telvorant/user.reg";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.config/telvorant/user.reg";
}

void InspectStore(RegistryStore& store) {
  store.inspected = true;
  store.access = StoreAccess::kOwnFile;
  struct stat status {};
  if (store.path.empty() || stat(store.path.c_str(), &status) != 0) return;
  if (!S_ISREG(status.st_mode)) {
    store.access = StoreAccess::kMemoryOnly;
    store.loaded = true;
    Report(LogLevel::kError, "registry store " + store.path +
                                 " is not a regular file; going on with an empty store in "
                                 "memory and writing nothing");
  } else if (status.st_uid != geteuid()) {
    store.access = StoreAccess::kOtherUser;
    Report(LogLevel::kWarning, "registry store " + store.path +
                                   " belongs to another user; reading it and writing nothing "
                                   "to it");
  }
}

std::string StoreFilePath(const RegistryStore& store) {
  std::string path = store.path;
  for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) == sizeof target) return path;
    const std::string next(target, static_cast<size_t>(length));
    path = next.starts_with('/') ? next : FolderOf(path) + "/" + next;
  }
  return path;
}

StoreLock::StoreLock(const std::string& filePath) {
  if (filePath.empty()) return;
  if (!CreatePrivateFolders(FolderOf(filePath))) {
    error_ = errno;
    return;
  }
  const std::string lockPath = filePath + ".lock";
  fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error_ = errno;
      close(fd_);
      fd_ = -1;
      return;
    }
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}

uint64_t StoreLock::Saves() const {
  uint64_t saves = 0;
  if (fd_ < 0 || pread(fd_, &saves, sizeof saves, 0) != static_cast<ssize_t>(sizeof saves)) {
    return 0;
  }
  return saves;
}

bool StoreLock::CountSave(uint64_t saves) const {
  if (fd_ < 0) return false;
  const ssize_t written = pwrite(fd_, &saves, sizeof saves, 0);
  if (written >= 0 && written != static_cast<ssize_t>(sizeof saves)) errno = ENOSPC;
  return written == static_cast<ssize_t>(sizeof saves);
}

void RefreshStore(RegistryStore& store, const StoreLock& lock) {
  SweepTemporary(store, lock);
  const uint64_t saves = lock.Saves();
  if (store.loaded && store.saves == saves &&
      SameIdentity(store.identity, CurrentIdentity(StoreFilePath(store)))) {
    return;
  }
  store.saves = saves;
  LoadStore(store, lock);
}

bool SaveStore(RegistryStore& store, const StoreLock& lock) {
  if (store.blocked || store.path.empty()) return false;
  if (!lock.held()) {
    NoteSaveFailure(store, "no lock", store.access == StoreAccess::kOtherUser ? EPERM
                                                                                : lock.error());
    return false;
  }
  const std::string file = StoreFilePath(store);
  const std::string text = WriteRegeditText(store.tree);
  const std::string temporary = file + ".tmp";
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd < 0) {
    NoteSaveFailure(store, "temporary file", errno);
    return false;
  }
  struct stat status {};
  const bool written = fchmod(fd, kFileMode) == 0 && WriteWhole(fd, text) && fsync(fd) == 0 &&
                       fstat(fd, &status) == 0;
  int error = errno;
  close(fd);
  if (!written || rename(temporary.c_str(), file.c_str()) != 0) {
    error = written ? errno : error;
    unlink(temporary.c_str());
    NoteSaveFailure(store, written ? "rename" : "temporary file", error);
    return false;
  }
  store.identity = IdentityOf(status);
  if (!SyncFolder(FolderOf(file))) {
    NoteSaveFailure(store, "folder flush", errno);
    return false;
  }
  if (!lock.CountSave(++store.saves)) {
    NoteSaveFailure(store, "save count", errno);
    return false;
  }
  if (store.savesFailing) {
    LogEvent(LogLevel::kInfo, kLogPart, "registry store %s is written again", store.path.c_str());
  }
  store.savesFailing = false;
  return true;
}
