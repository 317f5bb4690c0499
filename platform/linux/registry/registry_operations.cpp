// The Reg* operations: open keys by handle, each operation run against the
// store as it is on disk under the store's lock, every change written at once.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/folder_of.h"
#include "platform/files/user_folders.h"
#include "platform/linux/registry/store_file.h"
#include "platform/registry/registry.h"
#include "platform/text/ascii_case.h"

namespace {

// An open key names its key by path, so a key deleted under it (here or by
// another copy) makes the handle report ERROR_KEY_DELETED.
std::map<std::uintptr_t, KeyPath> OpenKeys;
std::uintptr_t NextKeyId = 1;

std::string ChosenStorePath;
RegistryStore Store;

const KeyPath kRootPath;

const KeyPath* PathOf(HKEY key) {
  if (key == HKEY_CURRENT_USER) return &kRootPath;
  const auto open = OpenKeys.find(reinterpret_cast<std::uintptr_t>(key));
  return open == OpenKeys.end() ? nullptr : &open->second;
}

HKEY AddOpenKey(KeyPath path) {
  const std::uintptr_t id = NextKeyId++;
  OpenKeys.emplace(id, std::move(path));
  return reinterpret_cast<HKEY>(id);
}

// The handle's path with `subKey` appended; an error code when either is bad.
LSTATUS JoinPath(HKEY key, LPCSTR subKey, KeyPath& path) {
  const KeyPath* base = PathOf(key);
  if (base == nullptr) return ERROR_INVALID_HANDLE;
  KeyPath tail;
  if (!SplitKeyPath(subKey, tail)) return ERROR_INVALID_PARAMETER;
  path = *base;
  path.insert(path.end(), tail.begin(), tail.end());
  return ERROR_SUCCESS;
}

// The store of the chosen path, its file's kind checked.
void PrepareStore() {
  const std::string path = ChosenStorePath.empty() ? DefaultStorePath() : ChosenStorePath;
  if (path != Store.path) {
    Store = RegistryStore{};
    Store.path = path;
  }
  if (!Store.inspected) InspectStore(Store);
}

std::unique_ptr<StoreLock> LockStore() {
  return std::make_unique<StoreLock>(Store.access == StoreAccess::kOwnFile ? StoreFilePath(Store)
                                                                           : std::string());
}

unsigned long long OperationsRun = 0;

// The batch under way: its lock, and whether anything changed in it.
std::unique_ptr<StoreLock> BatchLock;
bool BatchChanged = false;

// Runs `operation(root, changed)` on the store as it is on disk; a change it
// reports is written before the operation counts as done (in a batch, at its
// end). A store that may not touch its file keeps the tree in memory only.
template <typename Operation>
LSTATUS WithStore(Operation operation) {
  ++OperationsRun;
  PrepareStore();
  bool changed = false;
  if (Store.access == StoreAccess::kMemoryOnly) return operation(Store.tree.currentUser, changed);
  if (BatchLock != nullptr) {
    const LSTATUS result = operation(Store.tree.currentUser, changed);
    BatchChanged = BatchChanged || changed;
    return result;
  }
  const std::unique_ptr<StoreLock> lock = LockStore();
  RefreshStore(Store, *lock);
  const LSTATUS result = operation(Store.tree.currentUser, changed);
  if (changed && !SaveStore(Store, *lock)) {
    Store.loaded = false;
    return ERROR_REGISTRY_IO_FAILED;
  }
  return result;
}

// The key at `path`, telling a vanished handle's key from a missing subkey.
LSTATUS FindOpenKey(RegistryKey& root, HKEY key, const KeyPath& path, RegistryKey*& found) {
  const size_t baseLength = PathOf(key)->size();
  const KeyPath base(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(baseLength));
  if (FindKey(root, base) == nullptr) {
    return ERROR_KEY_DELETED;
  }
  found = FindKey(root, path);
  return found == nullptr ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

std::string_view ValueNameOf(LPCSTR name) { return name == nullptr ? std::string_view() : name; }

// Hands out `size` bytes under the capacity rule shared by the queries.
LSTATUS CopyOut(const BYTE* bytes, DWORD size, LPBYTE data, DWORD capacity, DWORD& reported) {
  reported = size;
  if (data == nullptr) return ERROR_SUCCESS;
  if (capacity < size) return ERROR_MORE_DATA;
  if (size > 0) std::memcpy(data, bytes, size);
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyPath path;
  if (const LSTATUS joined = JoinPath(key, subKey, path); joined != ERROR_SUCCESS) return joined;
  const LSTATUS status = WithStore([&](RegistryKey& root, bool&) {
    RegistryKey* found = nullptr;
    return FindOpenKey(root, key, path, found);
  });
  if (status == ERROR_SUCCESS) *result = AddOpenKey(std::move(path));
  return status;
}

LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  KeyPath path;
  if (const LSTATUS joined = JoinPath(key, subKey, path); joined != ERROR_SUCCESS) return joined;
  // The store would not read back with a deeper key.
  if (path.size() > kDeepestKeyPath) return ERROR_INVALID_PARAMETER;
  const LSTATUS status = WithStore([&](RegistryKey& root, bool& changed) {
    RegistryKey* found = nullptr;
    const LSTATUS existing = FindOpenKey(root, key, path, found);
    if (existing == ERROR_FILE_NOT_FOUND) {
      ObtainKey(root, path, changed);
      return ERROR_SUCCESS;
    }
    return existing;
  });
  if (status == ERROR_SUCCESS) *result = AddOpenKey(std::move(path));
  return status;
}

LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameCapacity) {
  if (PathOf(key) == nullptr) return ERROR_INVALID_HANDLE;
  if (name == nullptr) return ERROR_INVALID_PARAMETER;
  const KeyPath path = *PathOf(key);
  return WithStore([&](RegistryKey& root, bool&) {
    RegistryKey* found = FindKey(root, path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    if (index >= found->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    const std::string& subkey = found->subkeys[index].name;
    if (subkey.size() + 1 > nameCapacity) return ERROR_MORE_DATA;
    std::memcpy(name, subkey.c_str(), subkey.size() + 1);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG dataSize) {
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  KeyPath path;
  if (const LSTATUS joined = JoinPath(key, subKey, path); joined != ERROR_SUCCESS) return joined;
  return WithStore([&](RegistryKey& root, bool&) {
    RegistryKey* found = nullptr;
    if (const LSTATUS status = FindOpenKey(root, key, path, found); status != ERROR_SUCCESS) {
      return status;
    }
    std::vector<BYTE> text;
    if (const RegistryValue* value = FindValue(*found, {})) text = value->data;
    if (text.empty() || text.back() != 0) text.push_back(0);
    if (dataSize == nullptr) return ERROR_SUCCESS;
    const DWORD capacity = *dataSize < 0 ? 0 : static_cast<DWORD>(*dataSize);
    DWORD reported = 0;
    const LSTATUS status = CopyOut(text.data(), static_cast<DWORD>(text.size()),
                                   reinterpret_cast<LPBYTE>(data), capacity, reported);
    *dataSize = static_cast<LONG>(reported);
    return status;
  });
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                         LPDWORD dataSize) {
  if (PathOf(key) == nullptr) return ERROR_INVALID_HANDLE;
  if (reserved != nullptr || (data != nullptr && dataSize == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  const KeyPath path = *PathOf(key);
  return WithStore([&](RegistryKey& root, bool&) {
    RegistryKey* found = FindKey(root, path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    const RegistryValue* value = FindValue(*found, ValueNameOf(valueName));
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (type != nullptr) *type = value->type;
    if (dataSize == nullptr) return ERROR_SUCCESS;
    return CopyOut(value->data.data(), static_cast<DWORD>(value->data.size()), data, *dataSize,
                   *dataSize);
  });
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD dataSize) {
  if (PathOf(key) == nullptr) return ERROR_INVALID_HANDLE;
  if (data == nullptr && dataSize > 0) return ERROR_INVALID_PARAMETER;
  const KeyPath path = *PathOf(key);
  return WithStore([&](RegistryKey& root, bool& changed) {
    RegistryKey* found = FindKey(root, path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    SetValue(*found, ValueNameOf(valueName), type,
             data == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(data, data + dataSize));
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  if (PathOf(key) == nullptr) return ERROR_INVALID_HANDLE;
  const KeyPath path = *PathOf(key);
  return WithStore([&](RegistryKey& root, bool& changed) {
    RegistryKey* found = FindKey(root, path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    if (!RemoveValue(*found, ValueNameOf(valueName))) return ERROR_FILE_NOT_FOUND;
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved,
                      LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  if (PathOf(key) == nullptr) return ERROR_INVALID_HANDLE;
  if (name == nullptr || nameLength == nullptr || reserved != nullptr ||
      (data != nullptr && dataSize == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  const KeyPath path = *PathOf(key);
  return WithStore([&](RegistryKey& root, bool&) {
    RegistryKey* found = FindKey(root, path);
    if (found == nullptr) return ERROR_KEY_DELETED;
    if (index >= found->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = found->values[index];
    if (value.name.size() + 1 > *nameLength) return ERROR_MORE_DATA;
    DWORD reported = 0;
    const DWORD capacity = dataSize == nullptr ? 0 : *dataSize;
    const LSTATUS status = CopyOut(value.data.data(), static_cast<DWORD>(value.data.size()), data,
                                   capacity, reported);
    if (dataSize != nullptr) *dataSize = reported;
    if (status != ERROR_SUCCESS) return status;
    std::memcpy(name, value.name.c_str(), value.name.size() + 1);
    *nameLength = static_cast<DWORD>(value.name.size());
    if (type != nullptr) *type = value.type;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (subKey == nullptr || *subKey == '\0') {
    return PathOf(key) == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
  }
  KeyPath path;
  if (const LSTATUS joined = JoinPath(key, subKey, path); joined != ERROR_SUCCESS) return joined;
  return WithStore([&](RegistryKey& root, bool& changed) {
    RegistryKey* found = nullptr;
    if (const LSTATUS status = FindOpenKey(root, key, path, found); status != ERROR_SUCCESS) {
      return status;
    }
    if (!found->subkeys.empty()) return ERROR_ACCESS_DENIED;
    const std::string name = path.back();
    path.pop_back();
    RemoveSubkey(*FindKey(root, path), name);
    changed = true;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  return OpenKeys.erase(reinterpret_cast<std::uintptr_t>(key)) == 1 ? ERROR_SUCCESS
                                                                    : ERROR_INVALID_HANDLE;
}

void SetRegistryStorePath(const char* path) {
  ChosenStorePath = path == nullptr ? "" : path;
  Store = RegistryStore{};
}

void BeginRegistryBatch() {
  PrepareStore();
  BatchChanged = false;
  BatchLock = LockStore();
  if (Store.access != StoreAccess::kMemoryOnly) RefreshStore(Store, *BatchLock);
}

LSTATUS EndRegistryBatch() {
  const std::unique_ptr<StoreLock> lock = std::move(BatchLock);
  if (lock == nullptr || !BatchChanged || Store.access == StoreAccess::kMemoryOnly) {
    return ERROR_SUCCESS;
  }
  if (!SaveStore(Store, *lock)) {
    Store.loaded = false;
    return ERROR_REGISTRY_IO_FAILED;
  }
  return ERROR_SUCCESS;
}

std::string RegistryStoreFile() {
  PrepareStore();
  return Store.path.empty() ? std::string() : StoreFilePath(Store);
}

int OpenRegistryKeyCount() { return static_cast<int>(OpenKeys.size()); }

unsigned long long RegistryOperationCount() { return OperationsRun; }

namespace {

int HeldKeyDescriptor = -1;

// A held key is a lock on a file beside the store named for the key's path
// in one case (FNV-1a): any name can be held, none can leave the folder.
std::string HeldKeyLockPath(const char* keyPath) {
  PrepareStore();
  KeyPath path;
  if (Store.access != StoreAccess::kOwnFile || !SplitKeyPath(keyPath, path)) return {};
  uint64_t hash = 14695981039346656037ull;
  for (const std::string& part : path) {
    for (const char c : part + "\\") {
      hash = (hash ^ FoldedCase(c)) * 1099511628211ull;
    }
  }
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".open-%016llx", static_cast<unsigned long long>(hash));
  return StoreFilePath(Store) + suffix;
}

}  // namespace

bool HoldRegistryKey(const char* keyPath) {
  ReleaseRegistryKey();
  const std::string lockPath = HeldKeyLockPath(keyPath);
  if (lockPath.empty()) return true;
  if (!CreatePrivateFolders(FolderOf(lockPath))) return false;
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  HeldKeyDescriptor = fd;
  return true;
}

void ReleaseRegistryKey() {
  if (HeldKeyDescriptor >= 0) close(HeldKeyDescriptor);
  HeldKeyDescriptor = -1;
}
