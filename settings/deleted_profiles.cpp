// Deleted profiles kept as export files: the folder, the file's name, and
// dropping the oldest files beyond the newest 50.
#include "settings/deleted_profiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/clock/system_clock.h"
#include "platform/files/text_path.h"
#include "platform/files/transfer_file.h"
#include "platform/files/user_folders.h"
#include "platform/log/event_log.h"
#include "platform/text/code_page.h"
#include "settings/profile_store.h"
#include "settings/profile_transfer.h"
#include "system/paths.h"

namespace {

constexpr char kLogPart[] = "profiles";
constexpr size_t kLongestNameInFileName = 80;

// What Windows refuses in a file name, replaced on Linux too so that a copy
// keeps its name when the folder moves from one system to the other.
constexpr char kRefusedInFileNames[] = "\\/:*?\"<>|";

// The name as a file name: UTF-8, without those, control characters or a
// leading dot.
std::string FileNameOf(const char* name) {
  std::string text(name, strnlen(name, kLongestNameInFileName));
  for (char& c : text) {
    if (std::strchr(kRefusedInFileNames, c) != nullptr || static_cast<unsigned char>(c) < 0x20 ||
        c == 0x7F) {
      c = '_';
    }
  }
  if (text.empty() || text[0] == '.') text.insert(text.begin(), '_');
  return Utf8FromCodePage(text.c_str());
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  LocalFields(now, local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return stamp;
}

// A new file of that stem, "-2", "-3"... after the first, private from its
// creation on (the profile's data path and programs are the lab's own).
bool KeepAsNewFile(const std::filesystem::path& folder, const std::string& stem,
                   const std::string& bytes, std::filesystem::path& path) {
  for (int attempt = 1;; ++attempt) {
    path = folder / PathOfUtf8(attempt == 1 ? stem + ".reg"
                                            : stem + "-" + std::to_string(attempt) + ".reg");
    if (WriteNewPrivateFile(path, bytes)) return true;
    if (errno != EEXIST) return false;
  }
}

void DropOldestFiles(const std::filesystem::path& folder) {
  struct Kept {
    std::filesystem::file_time_type written;
    std::filesystem::path path;
  };
  std::vector<Kept> files;
  std::error_code error;
  // A folder that cannot be opened gives an empty iteration, and nothing is removed.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && entry.path().extension() == ".reg") {
      files.push_back(Kept{entry.last_write_time(error), entry.path()});
    }
  }
  if (files.size() <= kDeletedProfilesKept) return;
  // Files with equal write times are ordered by path, so which of them goes first does not depend
  // on the directory's order.
  std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) {
    return a.written != b.written ? a.written < b.written : a.path < b.path;
  });
  // With 52 files the condition holds for i = 0 and 1, so the two oldest go.
  for (size_t i = 0; i + kDeletedProfilesKept < files.size(); ++i) {
    std::filesystem::remove(files[i].path, error);
  }
}

}  // namespace

std::string DeletedProfilesFolder() {
  const std::string state = TelvorantStateFolder();
  return state.empty() ? state : state + kPathSeparator + "deleted";
}

std::string KeepDeletedProfile(const char* name) {
  ProfileKeyPath keyPath{};
  if (!FindProfileKey(name, keyPath)) return {};
  std::vector<std::string> exported;
  std::vector<std::string> missing;
  const std::string bytes = ProfileExportFile({name}, RegeditForm::kVersion5, exported, missing);
  const std::string folder = DeletedProfilesFolder();
  if (folder.empty() || !CreatePrivateFolders(folder)) {
    LogEvent(LogLevel::kWarning, kLogPart, "deleted profile \"%s\" could not be kept: no folder %s",
             name, folder.c_str());
    return {};
  }
  const std::filesystem::path folderPath = PathOfSystemText(folder);
  std::filesystem::path path;
  const bool kept = KeepAsNewFile(folderPath, FileNameOf(name) + "-" + LocalStamp(), bytes, path);
  const std::string keptAs = SystemTextOfPath(path);
  if (!kept) {
    LogEvent(LogLevel::kWarning, kLogPart, "deleted profile \"%s\" could not be kept in %s", name,
             keptAs.c_str());
    return {};
  }
  LogEvent(LogLevel::kInfo, kLogPart, "deleted profile \"%s\" kept as %s", name, keptAs.c_str());
  DropOldestFiles(folderPath);
  return keptAs;
}
