// Windows: the registry is the system's. HKEY_CURRENT_USER is the user's own
// unless a store is named (--registry FILE, the tests' stores): then it
// stands for a key of that store's own, HKCU\Software\Brondel\Telvorant
// stores\<name>, so that what runs against it never touches the user's
// profiles. Each change is the system's to keep, so a batch is one save only
// in name.
#include "platform/registry/registry.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/text/ascii_case.h"

namespace {

constexpr char kStoresKey[] = "Software\\Brondel\\Telvorant stores";

HKEY storeKey = nullptr;
std::string storeName;
HANDLE heldKey = nullptr;

void UseUsersOwnKey() {
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  if (storeKey != nullptr) {
    RegCloseKey(storeKey);
    storeKey = nullptr;
  }
}

// The store's name as one key name: "\" would make it a path.
std::string StoreKeyName(const char* path) {
  std::string name = path;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace

void SetRegistryStorePath(const char* path) {
  UseUsersOwnKey();
  storeName.clear();
  if (path == nullptr || path[0] == '\0') {
    return;
  }
  HKEY stores = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kStoresKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &stores, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const std::string name = StoreKeyName(path);
  storeName = name;
  if (RegCreateKeyExA(stores, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                      nullptr, &storeKey, nullptr) == ERROR_SUCCESS) {
    RegOverridePredefKey(HKEY_CURRENT_USER, storeKey);
  }
  RegCloseKey(stores);
}

void BeginRegistryBatch() {}

LSTATUS EndRegistryBatch() {
  return ERROR_SUCCESS;
}

int OpenRegistryKeyCount() {
  return 0;
}

std::string RegistryStoreFile() {
  return {};
}

// A held key is a named mutex of the session, named for the store and the
// key's path in one case (FNV-1a): the system ends it with the program.
bool HoldRegistryKey(const char* keyPath) {
  ReleaseRegistryKey();
  uint64_t hash = 14695981039346656037ull;
  for (const char c : storeName + "|" + keyPath) {
    hash = (hash ^ static_cast<unsigned char>(FoldedCase(c))) * 1099511628211ull;
  }
  char name[64];
  std::snprintf(name, sizeof name, "Local\\Telvorant-open-%016llx",
                static_cast<unsigned long long>(hash));
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
  if (mutex == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  heldKey = mutex;
  return true;
}

void ReleaseRegistryKey() {
  if (heldKey != nullptr) CloseHandle(heldKey);
  heldKey = nullptr;
}

unsigned long long RegistryOperationCount() {
  return 0;
}
