// What the store does with the path it is given: a node that is not a
// regular file is never touched, a link is written through, another user's
// file is only read, a killed save's temporary goes at the next start, and a
// Version 5.00 export is kept and rewritten in the store's own form.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "tests/platform/registry_fixture.h"

namespace {

using RegistryStorePathTest = RegistryTest;

std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Counts finished lines, so a check for 1 means one message that ends in a line break.
size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(RegistryStorePathTest, NodeThatIsNotARegularFileIsNeverTouched) {
  // Opening a fifo to read normally blocks while no one has it open for writing, so the kind of
  // node has to be found out before an open of that sort.
  const std::string fifo = folder_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string subfolder = folder_ + "/folder";
  std::filesystem::create_directory(subfolder);
  for (const std::string& path : {fifo, subfolder}) {
    SCOPED_TRACE(path);
    SetRegistryStorePath(path.c_str());
    testing::internal::CaptureStderr();
    // CreateKey expects success: with such a path the keys live in memory, and the several calls
    // together give one message.
    HKEY key = CreateKey("Software\\Kept");
    RegCloseKey(key);
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LineCount(message), 1u) << message;
    EXPECT_NE(message.find(path + " is not a regular file"), std::string::npos) << message;
  }
  EXPECT_EQ(FolderEntries(folder_), (std::vector<std::string>{"fifo", "folder"}));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_empty(subfolder));
}

TEST_F(RegistryStorePathTest, LinkIsWrittenThroughAndStaysALink) {
  std::filesystem::create_directory(folder_ + "/real");
  for (const bool targetExists : {true, false}) {
    SCOPED_TRACE(targetExists ? "link to a store" : "link to no file yet");
    // remove takes away the link itself, not its target, so the target is removed separately
    // before the next round.
    std::filesystem::remove(storePath_);
    std::filesystem::remove(folder_ + "/real/user.reg");
    if (targetExists) WriteTextFile(folder_ + "/real/user.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Old]\n");
    // A relative target is resolved from the folder of the link, not from the working directory.
    std::filesystem::create_symlink("real/user.reg", storePath_);
    Reload();
    HKEY key = CreateKey("New");
    RegCloseKey(key);
    // Renaming a new file onto the link's own path would replace the link by a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(storePath_));
    const std::string text = FileText(folder_ + "/real/user.reg");
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\New]"), std::string::npos) << text;
    EXPECT_EQ(text.find("[HKEY_CURRENT_USER\\Old]") != std::string::npos, targetExists);
  }
}

TEST_F(RegistryStorePathTest, AnotherUsersStoreIsReadButNeverWritten) {
  // Root could write the file whatever its mode, so the refusal below has to come from a check of
  // the owner.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the store to another user";
  const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Theirs]\n\"v\"=\"1\"\n";
  WriteTextFile(storePath_, text);
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(storePath_.c_str(), kNobody, kNobody), 0);
  Reload();

  testing::internal::CaptureStderr();
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Theirs"});
  HKEY key = HKEY_CURRENT_USER;
  // Unlike with a fifo or a folder, the change is refused, and the listing below shows that it is
  // not kept in memory either.
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Mine", &key), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(key, nullptr);
  const std::string message = testing::internal::GetCapturedStderr();

  EXPECT_EQ(LineCount(message), 1u) << message;
  EXPECT_NE(message.find(storePath_ + " belongs to another user"), std::string::npos);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Theirs"});
  EXPECT_EQ(FileText(storePath_), text);
  struct stat status {};
  ASSERT_EQ(stat(storePath_.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, kNobody);
  EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"user.reg"});
}

TEST_F(RegistryStorePathTest, TemporaryOfAKilledSaveGoesAtTheNextStart) {
  const std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Kept]\n";
  WriteTextFile(storePath_, text);
  // The text stops inside a key line, as a save cut short would leave it; Half must not show up
  // among the keys.
  WriteTextFile(storePath_ + ".tmp", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Half");
  Reload();
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Kept"});
  // No call since Reload has changed a key or value, so reading the store must be enough to clear
  // the temporary.
  EXPECT_FALSE(std::filesystem::exists(storePath_ + ".tmp"));
  EXPECT_EQ(FileText(storePath_), text);
}

TEST_F(RegistryStorePathTest, Version5StoreIsKeptBesideAndRewrittenAsRegedit4) {
  // The file is built as UTF-16 little endian: the byte order mark, then a zero byte after each
  // character, which is right for plain ASCII text. W becomes 57 00.
  std::string file = "\xFF\xFE";
  for (const char c : std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                  "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\r\n"
                                  "@=\"Lab A\"\r\n")) {
    file += c;
    file += '\0';
  }
  WriteTextFile(storePath_, file);
  Reload();

  testing::internal::CaptureStderr();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Brondel\\Telvorant\\0000", &key),
            ERROR_SUCCESS);
  // The file holds five characters without a closing zero; the value read back has six bytes.
  EXPECT_EQ(QueryValue(key, "").data, Bytes(std::string("Lab A\0", 6)));
  RegCloseKey(key);
  const std::string message = testing::internal::GetCapturedStderr();

  EXPECT_EQ(LineCount(message), 1u) << message;
  EXPECT_TRUE(FileText(storePath_).starts_with("REGEDIT4\n"));
  const std::vector<std::string> entries = FolderEntries(folder_);
  // The test fixes just the start of the copy's name; the rest is learned from the folder and must
  // appear in the message.
  const auto copy = std::find_if(entries.begin(), entries.end(), [](const std::string& name) {
    return name.starts_with("user.reg.v5-");
  });
  ASSERT_NE(copy, entries.end());
  EXPECT_EQ(FileText(folder_ + "/" + *copy), file);
  EXPECT_NE(message.find(*copy), std::string::npos);
}

}  // namespace
