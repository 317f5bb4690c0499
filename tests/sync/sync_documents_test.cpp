// What the documents tell a lab to type, run as typed: the options file, which
// may hold a password, ends up private to its user whatever the umask.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> LinesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The commands of the example block that copies the options file: indented
// lines of a Markdown file, .EX lines of a manual page. Only those that make
// folders and files run; the editor, the unit and the rest are left out.
std::string SetUpCommands(const std::string& path, bool manualPage) {
  std::vector<std::string> block;
  bool copiesTheExample = false;
  for (const std::string& line : LinesOf(path)) {
    const bool inBlock = manualPage ? !line.starts_with(".") : line.starts_with("    ");
    if (inBlock && !line.empty()) {
      block.push_back(manualPage ? Replaced(line, "\\-", "-") : line.substr(4));
      copiesTheExample = copiesTheExample || line.find("sync.env.example") != std::string::npos;
    } else if (copiesTheExample) {
      break;
    } else {
      block.clear();
    }
  }
  std::string script;
  for (std::string command : block) {
    command = command.substr(0, command.find('#'));
    const bool makesFiles = command.starts_with("mkdir ") || command.starts_with("cp ") ||
                            command.starts_with("install ") || command.starts_with("chmod ") ||
                            command.starts_with("umask ");
    if (!makesFiles) continue;
    script += Replaced(command, "/usr/share/doc/telvorant/",
                       std::string(TELVORANT_SOURCE_DIR) + "/packaging/systemd/") +
              "\n";
  }
  return script;
}

TEST(SyncDocumentsTest, OptionsFileAsTheDocumentsMakeItIsPrivate) {
  const struct {
    const char* path;
    bool manualPage;
  } documents[] = {{"docs/lab-database.md", false},
                   {"README.md", false},
                   {"packaging/man/telvorant-sync.1", true}};
  for (const auto& document : documents) {
    SCOPED_TRACE(document.path);
    const std::string script =
        SetUpCommands(std::string(TELVORANT_SOURCE_DIR) + "/" + document.path, document.manualPage);
    ASSERT_NE(script.find("sync.env"), std::string::npos) << script;
    std::string pattern = (std::filesystem::temp_directory_path() / "sync-docs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string home = pattern;
    std::ofstream(home + "/script") << "umask 022\nset -e\n" << script;
    ASSERT_EQ(std::system(("HOME=" + home + " sh " + home + "/script").c_str()), 0) << script;
    struct stat status {};
    ASSERT_EQ(stat((home + "/.config/telvorant/sync.env").c_str(), &status), 0) << script;
    EXPECT_EQ(status.st_mode & 0777, 0600u) << script;
    std::filesystem::remove_all(home);
  }
}

}  // namespace
