#include "sync/data_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "datafile/run_record.h"

bool FindFolder(const std::string& folder, std::string& absolute, std::string& problem) {
  char resolved[PATH_MAX];
  struct stat facts {};
  if (realpath(folder.c_str(), resolved) == nullptr || stat(resolved, &facts) != 0) {
    problem = errno == ENOENT ? "no such folder" : std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(facts.st_mode)) {
    problem = "not a folder";
    return false;
  }
  absolute = resolved;
  return true;
}

bool ListFolderFiles(const std::string& folder, std::vector<std::string>& paths,
                     std::string& problem) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) {
    problem = std::strerror(errno);
    return false;
  }
  paths.clear();
  while (const dirent* entry = readdir(listing)) {
    const std::string path = (folder == "/" ? "" : folder) + "/" + entry->d_name;
    struct stat facts {};
    // Hidden files and the runs' records are never data files.
    const std::string_view name = entry->d_name;
    const bool record = name.size() > kRunRecordEnding.size() &&
                        name.substr(name.size() - kRunRecordEnding.size()) == kRunRecordEnding;
    if (name[0] != '.' && !record && stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode)) {
      paths.push_back(path);
    }
  }
  closedir(listing);
  std::sort(paths.begin(), paths.end());
  return true;
}
