/*
 * Turns a folder's name into one absolute path, lists the regular files directly in it, and makes
 * a storable text of any file path. The functions share no state; the first two report failure
 * through `problem` and leave their result argument as it was. The listing gives real paths, for
 * opening files, and StoredPathOf derives the database's text from one without touching the disk.
 */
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
    // The root already ends in a slash, so it is left out here: "/" gives "/a.txt", not "//a.txt".
    const std::string path = (folder == "/" ? "" : folder) + "/" + entry->d_name;
    struct stat facts {};
    // Hidden files and the runs' records are never data files.
    const std::string_view name = entry->d_name;
    const bool record = name.size() > kRunRecordEnding.size() &&
                        name.substr(name.size() - kRunRecordEnding.size()) == kRunRecordEnding;
    // stat follows links, so a link to a regular file is listed too. An entry that vanishes
    // between readdir and stat is skipped without failing the listing.
    if (name[0] != '.' && !record && stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode)) {
      paths.push_back(path);
    }
  }
  closedir(listing);
  std::sort(paths.begin(), paths.end());
  return true;
}

namespace {

// The length of the UTF-8 character at `at`, 0 when none starts there.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  // Indexed by length, the smallest value that needs so many bytes. The pair C0 80 decodes to 0,
  // below 0x80, and is refused as an overlong form.
  constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  return value < kSmallest[length] || value > 0x10FFFF || surrogate ? 0 : length;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

std::string StoredPathOf(const std::string& path) {
  if (IsUtf8(path)) return path;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string stored;
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t length = Utf8Length(path, at);
    if (length == 0) {
      // Just one byte is escaped before decoding resumes at the next: "a", E9, "b" becomes
      // "a\xe9b".
      const auto byte = static_cast<unsigned char>(path[at]);
      stored += "\\x";
      stored += kHex[byte >> 4];
      stored += kHex[byte & 0x0F];
      ++at;
    } else if (path[at] == '\\') {
      stored += "\\\\";
      ++at;
    } else {
      stored.append(path, at, length);
      at += length;
    }
  }
  return stored;
}
