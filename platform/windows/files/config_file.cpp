// Windows: a configuration file in the user's profile, which is the user's
// alone; a pipe or a device is refused without waiting on it.
#include "platform/files/config_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files/transfer_file.h"
#include "platform/win_types.h"

ConfigFile ReadConfigFile(const std::string& path, std::size_t largest) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
      (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)) {
    return {};
  }
  ConfigFile file;
  if (ReadTransferFile(path.c_str(), largest, file.text, file.problem)) {
    file.state = ConfigFileState::kRead;
  } else {
    file.state = ConfigFileState::kFailed;
    file.text.clear();
  }
  return file;
}
