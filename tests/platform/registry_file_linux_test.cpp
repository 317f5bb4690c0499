// The store file: its REGEDIT4 text, names that cannot break out of their
// line, files written by regedit, private modes, where it lives, and a file
// that cannot be parsed moved aside.
#include <sys/stat.h>

#include <algorithm>

#include "tests/platform/registry_fixture.h"

namespace {

using RegistryFileTest = RegistryTest;

void SetText(HKEY key, const char* name, const std::string& text) {
  // The stored size includes the final zero, as REG_SZ data usually do, so "4" is passed as two
  // bytes.
  const std::string data = text + '\0';
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                 static_cast<DWORD>(data.size()));
}

// Splits at LF only. The line end of the last line gives no extra empty entry, and a CR would stay
// at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Creating one deep key must also give each parent a section of its own. Values follow in the
// order they were set, the empty name is written as @, quotes and backslashes are escaped, and a
// dword set through the API is stored as hex(4).
TEST_F(RegistryFileTest, StoreIsRegedit4TextWithOneSectionPerKey) {
  HKEY profile = CreateKey("Software\\Brondel\\Telvorant\\0000");
  SetText(profile, "", "Lab A");
  SetText(profile, "Channels", "4");
  SetText(profile, "Path", "C:\\data \"x\"");
  // Holds zeros in the middle and at the end, so the data must be written by length and not as a
  // string.
  const BYTE program[] = {'6', '0', 0, '1', 0};
  RegSetValueExA(profile, "ParamSetup1", 0, REG_BINARY, program, sizeof program);
  const BYTE number[] = {1, 0, 0, 0};
  RegSetValueExA(profile, "Count", 0, REG_DWORD, number, sizeof number);
  RegCloseKey(profile);

  EXPECT_EQ(FileText(storePath_),
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n"
            "@=\"Lab A\"\n"
            "\"Channels\"=\"4\"\n"
            "\"Path\"=\"C:\\\\data \\\"x\\\"\"\n"
            "\"ParamSetup1\"=hex:36,30,00,31,00\n"
            "\"Count\"=hex(4):01,00,00,00\n"
            "\n");
}

TEST_F(RegistryFileTest, LongHexDataWrapsAsRegeditWrapsIt) {
  HKEY key = CreateKey("Wide");
  // At three characters a byte, 100 bytes take about 300 characters and need several lines of at
  // most 80.
  const std::vector<BYTE> data(100, 0xAB);
  RegSetValueExA(key, "ParamSetup10", 0, REG_BINARY, data.data(), 100);
  RegCloseKey(key);

  const std::vector<std::string> lines = Lines(FileText(storePath_));
  ASSERT_GT(lines.size(), 5u);
  // The value is on the fourth line, after the header, a blank line and the section. Its first 21
  // characters are the quoted name, "=hex:" and the first byte.
  EXPECT_EQ(lines[3].substr(0, 21), "\"ParamSetup10\"=hex:ab");
  EXPECT_EQ(lines[3].back(), '\\');
  EXPECT_EQ(lines[4].substr(0, 4), "  ab");
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  Reload();
  HKEY reopened = CreateKey("Wide");
  // The wrapped lines have to join up again to exactly the same 100 bytes.
  EXPECT_EQ(QueryValue(reopened, "ParamSetup10").data, data);
  RegCloseKey(reopened);
}

TEST_F(RegistryFileTest, NoNameOrTextCanBreakOutOfItsLine) {
  // Written raw, this text would close its own quotes, begin a section named Evil and add a value
  // there. It serves as both value name and data, since both are written in quotes.
  const char* attack = "x\"\n[HKEY_CURRENT_USER\\Evil]\n\"y\"=\"z";
  HKEY key = CreateKey("Safe");
  SetText(key, attack, attack);
  // Only the backslash after Safe separates keys. The rest, with its bracket, line ends and the
  // byte 80, is a single key name.
  HKEY odd = CreateKey("Safe\\a]\n[HKEY_CURRENT_USER%0aEvil]\r\n@=\"1\"\x80");
  RegCloseKey(odd);
  RegCloseKey(key);

  const std::vector<std::string> lines = Lines(FileText(storePath_));
  int sections = 0;
  for (const std::string& line : lines) {
    sections += line.starts_with('[') ? 1 : 0;
    // Control characters are forbidden but bytes above 7F are allowed. Where char is signed those
    // are negative, hence the first half of the test.
    for (const char c : line) EXPECT_FALSE(c >= 0 && c < 0x20) << line;
  }
  // One section for Safe and one for the odd key below it; a third would mean that part of a name
  // had become a section.
  EXPECT_EQ(sections, 2);

  Reload();
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Safe"});
  HKEY safe = CreateKey("Safe");
  // The %0a has to come back as three characters and must not turn into a line end.
  EXPECT_EQ(SubkeyNames(safe),
            std::vector<std::string>{"a]\n[HKEY_CURRENT_USER%0aEvil]\r\n@=\"1\"\x80"});
  EXPECT_EQ(QueryValue(safe, attack).data, Bytes(std::string(attack) + '\0'));
  RegCloseKey(safe);
}

TEST_F(RegistryFileTest, ReadsAFileWrittenByRegedit) {
  // Differs from what the store writes itself: CR LF line ends, a comment, no sections for the
  // parent keys, a dword in its own notation and hex data continued on a second line.
  WriteTextFile(storePath_,
                "REGEDIT4\r\n"
                "\r\n"
                "; exported on another machine\r\n"
                "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\r\n"
                "@=\"Lab \xE9\"\r\n"
                "\"Channels\"=dword:0000000a\r\n"
                "\"Expand\"=hex(2):25,00\r\n"
                "\"ParamSetup1\"=hex:36,30,00,\\\r\n"
                "  31,00\r\n");

  HKEY key = nullptr;
  // Opened, not created, so success shows that the key came from the file.
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Brondel\\Telvorant\\0000", &key),
            ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(key, "").data, Bytes(std::string("Lab \xE9\0", 6)));
  const ReadValue channels = QueryValue(key, "Channels");
  EXPECT_EQ(channels.type, REG_DWORD);
  // dword:0000000a is the number 10, stored lowest byte first.
  EXPECT_EQ(channels.data, (std::vector<BYTE>{10, 0, 0, 0}));
  EXPECT_EQ(QueryValue(key, "Expand").type, REG_EXPAND_SZ);
  EXPECT_EQ(QueryValue(key, "ParamSetup1").data, (std::vector<BYTE>{'6', '0', 0, '1', 0}));
  RegCloseKey(key);
}

TEST_F(RegistryFileTest, StoreAndCreatedFoldersArePrivate) {
  // Neither config nor the telvorant folder below it exists yet, so saving has to create both.
  const std::string nested = folder_ + "/config/telvorant/user.reg";
  SetRegistryStorePath(nested.c_str());
  HKEY key = CreateKey("Software");
  RegCloseKey(key);

  struct stat status {};
  ASSERT_EQ(stat(nested.c_str(), &status), 0);
  // Nobody but the owner may read the store or enter the folders made for it: 0600 for the file
  // and 0700 for each folder.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((folder_ + "/config/telvorant").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder_ + "/config").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

// Sets an environment variable for one test and puts it back afterwards.
class ScopedEnvironment {
 public:
  // A null value removes the variable for the test. The old value is copied before the change,
  // because the pointer from getenv may not stay valid. The name is kept as a pointer, so it must
  // outlive the object, as a literal does.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    // Tells a variable that was not set from one set to an empty text, so the destructor restores
    // the right state.
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedEnvironment() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(RegistryFileTest, LocationComesFromTheChosenPathThenTheEnvironment) {
  const std::string viaVariable = folder_ + "/variable.reg";
  const std::string viaConfig = folder_ + "/xdg";
  const std::string viaHome = folder_ + "/home";
  // Points HOME into the test folder, so the cases that fall back to it cannot touch the real
  // user's store.
  const ScopedEnvironment home("HOME", viaHome.c_str());

  struct Case {
    const char* label;
    const char* variable;
    const char* config;
    std::string expected;
  };
  // The rows go down in priority. TELVORANT_REGISTRY wins even when a config folder is set, then
  // comes an absolute XDG_CONFIG_HOME, and last .config under HOME. A relative config folder
  // counts as not set.
  const std::vector<Case> cases = {
      {"variable", viaVariable.c_str(), "/unused", viaVariable},
      {"config folder", nullptr, viaConfig.c_str(), viaConfig + "/telvorant/user.reg"},
      {"relative config folder ignored", nullptr, "relative",
       viaHome + "/.config/telvorant/user.reg"},
      {"home", nullptr, nullptr, viaHome + "/.config/telvorant/user.reg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScopedEnvironment variable("TELVORANT_REGISTRY", c.variable);
    const ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
    // Null drops the chosen path, so the location is worked out again from the variables just set.
    SetRegistryStorePath(nullptr);
    // The label doubles as the key name. Finding it in the expected file proves that this turn
    // wrote there, even when two cases share a file.
    HKEY key = CreateKey(c.label);
    RegCloseKey(key);
    EXPECT_NE(FileText(c.expected).find(c.label), std::string::npos);
  }

  const ScopedEnvironment variable("TELVORANT_REGISTRY", viaVariable.c_str());
  // Here the variable and the chosen path are both set, and the chosen path has to win. The file
  // named by the variable is left over from the first case and must not receive the new key.
  SetRegistryStorePath(storePath_.c_str());
  HKEY key = CreateKey("chosen");
  RegCloseKey(key);
  EXPECT_NE(FileText(storePath_).find("chosen"), std::string::npos);
  EXPECT_EQ(FileText(viaVariable).find("chosen"), std::string::npos);
}

// Finds copies by the start of their name and returns full paths. A folder is listed in no fixed
// order, so callers that expect several must sort.
std::vector<std::string> DamagedFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("user.reg.bad-")) names.push_back(entry.path().string());
  }
  return names;
}

// A section of a key `levels` deep.
std::string DeepSection(int levels) {
  // DeepSection(2) gives the section [HKEY_CURRENT_USER\a\a].
  std::string text = "REGEDIT4\n[HKEY_CURRENT_USER";
  for (int level = 0; level < levels; ++level) text += "\\a";
  return text + "]\n";
}

TEST_F(RegistryFileTest, StoreThatCannotBeParsedIsMovedAsideNeverOverwritten) {
  // Each text breaks one thing, such as the header, the hive, the section brackets, the quotes or
  // the data. hex:001 has one digit too many for a byte, dword:123456789 has nine digits where
  // eight fit, and deletions are refused in a store. The last is well formed but nests 513 keys.
  const std::vector<std::string> damaged = {
      "not a registry file",
      "REGEDIT4\n\"Channels\"=\"4\"\n",
      "Windows Registry Editor Version 4.00\n[HKEY_CURRENT_USER\\a]\n",
      "REGEDIT4\n[HKEY_NOWHERE\\Software]\n",
      "REGEDIT4\n[-HKEY_CURRENT_USER\\a]\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a\\\\b]\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex:zz\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex:00,\\\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\"unterminated\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=-\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n@ = -\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex:001\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex:01,,02\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=hex(2:01\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=dword:123456789\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\"a\\q\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x=\"y\"\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=\"y\" z\n",
      "REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"x\"=text\n",
      DeepSection(513),
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    WriteTextFile(storePath_, text);
    Reload();

    // The file is read by the first operation after Reload, so capturing has to start before
    // SubkeyNames.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{});
    const std::string message = testing::internal::GetCapturedStderr();

    const std::vector<std::string> moved = DamagedFiles(folder_);
    // Exactly one copy is expected, because each turn removes its own at the end.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(FileText(moved[0]), text);
    // The whole report is one line, naming the store, the copy and the line of the fault.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
    EXPECT_NE(message.find(storePath_), std::string::npos);
    EXPECT_NE(message.find(moved[0]), std::string::npos);
    EXPECT_NE(message.find("(line "), std::string::npos) << message;

    // Saving afterwards starts a new store and must leave the copy as it was.
    HKEY key = CreateKey("Fresh");
    RegCloseKey(key);
    EXPECT_EQ(FileText(moved[0]), text);
    EXPECT_NE(FileText(storePath_).find("[HKEY_CURRENT_USER\\Fresh]"), std::string::npos);
    std::filesystem::remove(moved[0]);
  }
}

TEST_F(RegistryFileTest, TwoDamagedStoresInOneSecondKeepBothCopies) {
  // The two rounds follow each other at once, so the second copy needs a name of its own or it
  // would replace the first.
  for (const char* text : {"first damage", "second damage"}) {
    WriteTextFile(storePath_, text);
    Reload();
    testing::internal::CaptureStderr();
    // Called only to make the store be read and moved aside; the result does not matter here.
    SubkeyNames(HKEY_CURRENT_USER);
    testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> contents;
  for (const std::string& moved : DamagedFiles(folder_)) contents.push_back(FileText(moved));
  // Sorted because the folder may list the copies in either order.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(RegistryFileTest, DamagedStoreThatCannotBeMovedAsideIsLeftUntouched) {
  // Without its lock the store cannot be moved aside nor written.
  std::filesystem::create_directory(storePath_ + ".lock");
  WriteTextFile(storePath_, "damaged");
  Reload();

  testing::internal::CaptureStderr();
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{});
  // Starts as a valid handle, so the null found below shows that the failed call cleared it.
  HKEY key = HKEY_CURRENT_USER;
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Fresh", &key), ERROR_REGISTRY_IO_FAILED);
  const std::string message = testing::internal::GetCapturedStderr();

  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(FileText(storePath_), "damaged");
  EXPECT_EQ(DamagedFiles(folder_), std::vector<std::string>{});
  // Two operations met the damaged store, but it is reported only once.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  EXPECT_NE(message.find(storePath_), std::string::npos);
}

TEST_F(RegistryFileTest, StoreThatCannotBeWrittenRefusesChangesAndKeepsNone) {
  // A plain file stands where a folder is needed. Nothing can be created below it, even by root,
  // whom a read-only folder would not stop.
  WriteTextFile(folder_ + "/file", "");
  SetRegistryStorePath((folder_ + "/file/user.reg").c_str());

  testing::internal::CaptureStderr();
  HKEY key = HKEY_CURRENT_USER;
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_REGISTRY_IO_FAILED);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "x", 0, REG_BINARY, nullptr, 0),
            ERROR_REGISTRY_IO_FAILED);
  // The refused key and value must not live on in memory, or the program would see settings that
  // are gone after a restart.
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{});
  EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "x", nullptr, nullptr, nullptr, nullptr),
            ERROR_FILE_NOT_FOUND);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("file/user.reg cannot be read"),
            std::string::npos);
}

TEST_F(RegistryFileTest, FileChangedByAnotherCopyIsReadBeforeTheNextOperation) {
  HKEY key = CreateKey("Shared");
  SetText(key, "Value", "mine");
  // Replaces the store while a handle to the key is open. The new text also differs in size, so
  // the change does not depend on the time stamp alone.
  WriteTextFile(storePath_,
                "REGEDIT4\n\n[HKEY_CURRENT_USER\\Shared]\n\"Value\"=\"theirs, and longer\"\n");

  // The handle opened before still works and shows the other copy's text: 18 characters and the
  // final zero.
  EXPECT_EQ(QueryValue(key, "Value").data, Bytes(std::string("theirs, and longer\0", 19)));
  SetText(key, "Other", "added");
  const std::string text = FileText(storePath_);
  // The save has to build on the file just read. Writing from the older state would bring back
  // "mine" and lose the other copy's change.
  EXPECT_NE(text.find("theirs, and longer"), std::string::npos);
  EXPECT_NE(text.find("\"Other\"=\"added\""), std::string::npos);
  RegCloseKey(key);
}

// A copy killed mid-save, or another user of the folder, leaves the fixed
// temporary behind after this copy's first look for one.
TEST_F(RegistryFileTest, TemporaryLeftByAnotherProcessDoesNotBlockLaterSaves) {
  HKEY key = CreateKey("Shared");
  const std::string temporary = storePath_ + ".tmp";
  // The second round leaves a new temporary after a save has already dealt with one, so clearing
  // it a single time is not enough.
  for (const char* value : {"first", "second"}) {
    SCOPED_TRACE(value);
    WriteTextFile(temporary, "REGEDIT4\n\n[HKEY_CURRENT_USER\\Half");
    // Read-only, so an ordinary user cannot simply open it and write over it; it has to be
    // removed, which depends on the folder's permissions.
    std::filesystem::permissions(temporary, std::filesystem::perms::owner_read);
    SetText(key, value, value);
    // The save must neither leave the old temporary in place nor one of its own.
    EXPECT_FALSE(std::filesystem::exists(temporary));
    EXPECT_NE(FileText(storePath_).find("\"" + std::string(value) + "\"=\"" + value + "\""),
              std::string::npos);
  }
  Reload();
  // Read again after Reload, so the first value is known to have survived the second save.
  EXPECT_EQ(QueryValue(key, "first").status, ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace
