// Windows: the user's state folder is %LOCALAPPDATA%\Telvorant, the
// configuration folder %APPDATA%\Telvorant; folders made there inherit the
// profile's access, which is the user's alone.
#include "platform/files/user_folders.h"

#include <cerrno>
#include <cstdlib>

#include "platform/win_types.h"
#include "system/paths.h"

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A drive ("C:") is never made.
bool CreatePrivateFolders(const std::string& folder) {
  for (size_t separator = folder.find_first_of(kPathSeparators, 1);;
       separator = folder.find_first_of(kPathSeparators, separator + 1)) {
    const std::string part = folder.substr(0, separator);
    if (!part.empty() && part.back() != ':' && !IsFolder(part) &&
        !CreateDirectoryA(part.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      errno = error == ERROR_ALREADY_EXISTS ? ENOTDIR
              : error == ERROR_PATH_NOT_FOUND ? ENOENT
                                              : EACCES;
      return false;
    }
    if (separator == std::string::npos) return true;
  }
}

std::string TelvorantStateFolder() {
  const char* local = std::getenv("LOCALAPPDATA");
  if (local == nullptr || local[0] == '\0') return {};
  return std::string(local) + "\\Telvorant";
}

std::string TelvorantConfigFolder() {
  const char* roaming = std::getenv("APPDATA");
  if (roaming == nullptr || roaming[0] == '\0') return {};
  return std::string(roaming) + "\\Telvorant";
}
