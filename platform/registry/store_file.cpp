// The store file: location, lock, change detection, atomic rewrite and
// moving aside a damaged file.
#include "platform/registry/store_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/folder_of.h"
#include "platform/registry/regedit_format.h"

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

StoreIdentity IdentityOf(const struct stat& status) {
  return StoreIdentity{true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

// The identity of a missing file. LoadStore starts from it, and CurrentIdentity returns it
// whenever stat fails.
constexpr StoreIdentity kNoFile{false, 0, 0, 0, {0, 0}};

// Two missing files are equal whatever their other fields hold. Two existing ones must agree in
// device, inode, size and modification time down to the nanosecond.
bool SameIdentity(const StoreIdentity& a, const StoreIdentity& b) {
  if (a.exists != b.exists) return false;
  return !a.exists || (a.device == b.device && a.inode == b.inode && a.size == b.size &&
                       a.modified.tv_sec == b.modified.tv_sec &&
                       a.modified.tv_nsec == b.modified.tv_nsec);
}

// Creates each missing folder of `folder`, private to the user.
void CreateFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), kFolderMode);
    if (slash == std::string::npos) return;
  }
}

// Appends to `text` until end of file, so an empty file succeeds and adds nothing. A read
// interrupted by a signal is repeated.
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
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

std::string DamagedName(const std::string& path, int attempt) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string name = path + ".bad-" + stamp;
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
  unlink(from.c_str());
  return true;
}

// The damaged file's new name, or empty (errno set) when it could not move.
std::string MoveAside(const std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string target = DamagedName(path, attempt);
    if (RenameNoReplace(path, target)) return target;
    if (errno != EEXIST) return {};
  }
  return {};
}

// stat follows symbolic links, so this describes the file at the end of them.
StoreIdentity CurrentIdentity(const std::string& path) {
  struct stat status {};
  if (path.empty() || stat(path.c_str(), &status) != 0) return kNoFile;
  return IdentityOf(status);
}

void Block(RegistryStore& store, const StoreIdentity& identity, const char* what, int error) {
  std::fprintf(stderr,
               "telvorant: registry store %s cannot be %s (%s); going on with an empty store "
               "and leaving the file as it is\n",
               store.path.c_str(), what, std::strerror(error));
  store.identity = identity;
  store.blocked = true;
}

void SetAsideDamaged(RegistryStore& store, const StoreIdentity& identity, bool lockHeld) {
  const std::string target = lockHeld ? MoveAside(store.path) : std::string();
  if (target.empty()) {
    Block(store, identity, "parsed and could not be moved aside", lockHeld ? errno : ENOLCK);
    return;
  }
  std::fprintf(stderr,
               "telvorant: registry store %s cannot be parsed; moved it to %s and started with "
               "an empty store\n",
               store.path.c_str(), target.c_str());
  store.identity = kNoFile;
}

void LoadStore(RegistryStore& store, bool lockHeld) {
  store.root = RegistryKey{};
  store.blocked = false;
  store.loaded = true;
  store.identity = kNoFile;
  if (store.path.empty()) return;
  const int fd = open(store.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error != ENOENT) Block(store, CurrentIdentity(store.path), "read", error);
    return;
  }
  std::string text;
  struct stat status {};
  const bool read = fstat(fd, &status) == 0 && ReadWhole(fd, text);
  const int error = errno;
  close(fd);
  if (!read) {
    Block(store, CurrentIdentity(store.path), "read", error);
    return;
  }
  const StoreIdentity identity = IdentityOf(status);
  if (!ReadRegeditText(text, store.root)) {
    store.root = RegistryKey{};
    SetAsideDamaged(store, identity, lockHeld);
    return;
  }
  store.identity = identity;
}

}  // namespace

std::string DefaultStorePath() {
  const char* chosen = std::getenv("TELVORANT_REGISTRY");
  if (chosen != nullptr && *chosen != '\0') return chosen;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require, and the home
  // folder is tried next.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/telvorant/user.reg";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    // Without HOME the folder comes from the user database entry of the real user id.
    const passwd* user = getpwuid(getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || *home == '\0') return {};
  return std::string(home) + "/.config/telvorant/user.reg";
}

StoreLock::StoreLock(const std::string& storePath) {
  if (storePath.empty()) return;
  CreateFolders(FolderOf(storePath));
  const std::string lockPath = storePath + ".lock";
  fd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd_);
      fd_ = -1;
      return;
    }
  }
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) close(fd_);
}

// The count is stored as eight raw bytes at offset 0 in the machine's byte order. A newly created
// lock file is empty, so the short read gives 0.
uint64_t StoreLock::Saves() const {
  uint64_t saves = 0;
  if (fd_ < 0 || pread(fd_, &saves, sizeof saves, 0) != static_cast<ssize_t>(sizeof saves)) {
    return 0;
  }
  return saves;
}

void StoreLock::CountSave(uint64_t saves) const {
  if (fd_ >= 0) (void)!pwrite(fd_, &saves, sizeof saves, 0);
}

void RefreshStore(RegistryStore& store, const StoreLock& lock) {
  const uint64_t saves = lock.Saves();
  if (store.loaded && store.saves == saves &&
      SameIdentity(store.identity, CurrentIdentity(store.path))) {
    return;
  }
  LoadStore(store, lock.held());
  store.saves = saves;
}

bool SaveStore(RegistryStore& store, const StoreLock& lock) {
  if (store.blocked || store.path.empty() || !lock.held()) return false;
  const std::string text = WriteRegeditText(store.root);
  const std::string temporary = store.path + ".tmp";
  unlink(temporary.c_str());
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
  if (fd < 0) return false;
  struct stat status {};
  const bool written = fchmod(fd, kFileMode) == 0 && WriteWhole(fd, text) && fsync(fd) == 0 &&
                       fstat(fd, &status) == 0;
  close(fd);
  if (!written || rename(temporary.c_str(), store.path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  SyncFolder(FolderOf(store.path));
  store.identity = IdentityOf(status);
  lock.CountSave(++store.saves);
  return true;
}
