// Profiles moved in regedit files: files as people bring them, imported or
// started on as the store, what the profile list then shows; merging,
// skipping and replacing; exports that import back exactly; and a deleted
// profile kept so that it can come back.
#include "settings/profile_transfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "platform/files/text_path.h"
#include "platform/log/event_log.h"
#include "settings/deleted_profiles.h"
#include "tests/settings/settings_store_fixture.h"
#include "tests/support/environment.h"

namespace {

class ProfileTransferTest : public SettingsStoreTest {
 protected:
  // Names and values a reader could take for something else.
  static void StoreAwkwardProfiles();
};

// Binary mode keeps carriage returns and zero bytes, which the comparisons of UTF-16 files depend
// on. A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Replaces an existing file. The temporary stream is closed at the end of the statement, so the
// bytes are written out before the next call reads the file.
void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Listed() {
  std::vector<std::string> names;
  for (const ProfileName& name : ListProfiles()) names.emplace_back(name.text);
  return names;
}

// Puts a zero after each byte, which is UTF-16LE for Latin-1 characters only: E9 becomes E9 00,
// the letter U+00E9. Characters beyond U+00FF have to be added by the caller as raw bytes, and so
// does the byte order mark.
std::string Utf16(const std::string& text) {
  std::string bytes;
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Expects text with bare line feeds; a carriage return already there would stay and be doubled.
std::string WithLineEnds(const std::string& text, const std::string& end) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') {
      out += end;
    } else {
      out += c;
    }
  }
  return out;
}

// The subkeys are 0003 and 0007 so that they differ from the numbers an import into an empty store
// hands out. When this text serves as the store itself, they are the real subkeys, and a test
// writes to 0003 by that number.
constexpr char kProfiles[] =
    "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0003]\n"
    "@=\"Lab A\"\n"
    "\"Channels\"=\"4\"\n"
    "\"ParamSetup1\"=hex:36,30,00,31,00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0007]\n"
    "@=\"Lab B\"\n";

std::string Regedit4(const std::string& body) { return "REGEDIT4\n\n" + body; }
std::string Version5(const std::string& body) {
  return "Windows Registry Editor Version 5.00\n\n" + body;
}

// The listed names are in the order expected from both uses of the file, as an import and as the
// store.
struct BroughtFile {
  const char* label;
  std::string bytes;
  std::vector<std::string> listed;
};

// The same profiles in the encodings, line ends and layouts that a reader has to accept. Keep the
// hex(2) entry last: the test checks its DataPath after the loop, in the store that the last entry
// leaves behind.
std::vector<BroughtFile> FilesAsPeopleBringThem() {
  const std::vector<std::string> both = {"Lab A", "Lab B"};
  // In REGEDIT4 a character is one byte, so E9 stands in the file as it is, while the Version 5.00
  // entries pass through Utf16 first.
  const std::string r4 = Regedit4(kProfiles);
  const std::string hklm = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"Id\"=dword:00000001\n\n";
  // A semicolon starts a comment only outside quotes, so "Lab; A" keeps its own. A backslash after
  // a comma continues the hex list on the next line, and the comma after the last byte adds no
  // byte. Sections of other hives and other software add nothing to the list, wherever they stand.
  return {
      {"Version 5.00, UTF-16LE with its mark, CR LF",
       "\xFF\xFE" + Utf16(WithLineEnds(Version5(kProfiles), "\r\n")), both},
      {"Version 5.00, UTF-16LE without a mark, LF", Utf16(Version5(kProfiles)), both},
      {"Version 5.00 saved as UTF-8", "\xEF\xBB\xBF" + Version5(kProfiles), both},
      {"REGEDIT4, CR LF", WithLineEnds(r4, "\r\n"), both},
      {"REGEDIT4, LF", r4, both},
      {"REGEDIT4 without a final line end", r4.substr(0, r4.size() - 1), both},
      {"other hives before and after",
       Regedit4(hklm + kProfiles + "\n[HKEY_USERS\\.DEFAULT\\Software]\n@=\"x\"\n"), both},
      {"other software's keys",
       Regedit4("[HKEY_CURRENT_USER\\Software\\Other\\Caf\xE9]\n\"N\xE9\"=hex:01\n\n" +
                std::string(kProfiles) + "\n[HKEY_CURRENT_USER\\Software\\Brondel\\Other]\n"),
       both},
      {"indented lines",
       Regedit4("  [HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n\t@=\"Lab A\"\n"),
       {"Lab A"}},
      {"comments on their own line, after a section and after a value",
       Regedit4("; moved from the old PC\n"
                "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000] ; bench 1\n"
                "@=\"Lab; A\" ; the name\n"),
       {"Lab; A"}},
      {"blanks around =",
       Regedit4("[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n@ = \"Lab A\"\n"),
       {"Lab A"}},
      {"blanks after commas, a trailing comma and upper-case hex",
       Regedit4("[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n"
                "@=hex(1):4C, 61, 62, 00,\n\"ParamSetup1\"=hex:3A,\\\n   3B,\n"),
       {"Lab"}},
      {"lower-case hive", Regedit4("[hkey_current_user\\Software\\Brondel\\Telvorant\\0000]\n"
                                   "@=\"Lab A\"\n"),
       {"Lab A"}},
      {"a name with a Latin-1 letter, REGEDIT4",
       Regedit4("[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n@=\"Caf\xE9\"\n"),
       {"Caf\xE9"}},
      {"a name with a Latin-1 letter, Version 5.00",
       "\xFF\xFE" + Utf16(Version5("[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n"
                                   "@=\"Caf\xE9\"\n")),
       {"Caf\xE9"}},
      {"a value with hex(2):",
       "\xFF\xFE" + Utf16(Version5("[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\n"
                                   "@=\"Lab A\"\n\"DataPath\"=hex(2):43,00,3a,00,5c,00,00,00\n")),
       {"Lab A"}},
  };
}

TEST_F(ProfileTransferTest, FilesAsPeopleBringThemImportAndServeAsTheStore) {
  const std::string file = folder_ + "/brought.reg";
  int stores = 0;
  for (const BroughtFile& brought : FilesAsPeopleBringThem()) {
    SCOPED_TRACE(brought.label);
    // Each file gets a store of its own, so no name exists yet and nothing is skipped.
    const std::string store = folder_ + "/store" + std::to_string(++stores) + ".reg";
    SetRegistryStorePath(store.c_str());
    WriteTextFile(file, brought.bytes);
    const TransferReport report = ImportProfiles(file.c_str(), false);
    EXPECT_EQ(report.status, 0);
    EXPECT_TRUE(report.errors.empty());
    // The report has a line for each profile and none for the foreign keys in the file.
    EXPECT_EQ(report.output.size(), brought.listed.size());
    EXPECT_EQ(Listed(), brought.listed);

    // The second half puts the same bytes in place of the store, which is possible only where the
    // store is a file.
    if (!kStoreIsAFile) continue;
    WriteTextFile(store, brought.bytes);
    // The path is set again after the file was overwritten from outside, so that the listing comes
    // from the new bytes and not from the imported profiles.
    SetRegistryStorePath(store.c_str());
    // Messages printed while such a store is read are caught and dropped; only the resulting list
    // matters here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Listed(), brought.listed);
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(ReadProfileValues("Lab A").dataPath.text, std::string("C:\\"));
}

TEST_F(ProfileTransferTest, OtherSoftwaresKeysInTheStoreAreWrittenBack) {
  if (!kStoreIsAFile) GTEST_SKIP() << "the store is the system's registry";
  WriteTextFile(storePath_, Regedit4("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"Id\"=hex:01\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Other\\Caf\xE9]\n"
                                     "\"N\xE9\"=hex:02\n\n" + std::string(kProfiles)));
  SetRegistryStorePath(storePath_.c_str());
  // A single change to one profile makes the layer write the store again. The sections that are
  // not its own must come through that with their bytes intact, the E9 in a key name and in a
  // value name included.
  SetText("0003", "Port", "COM2");
  const std::string text = StoreText();
  for (const char* kept : {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"Id\"=hex:01\n",
                           "[HKEY_CURRENT_USER\\Software\\Other\\Caf\xE9]\n\"N\xE9\"=hex:02\n",
                           "\"Port\"=\"COM2\"\n"}) {
    EXPECT_NE(text.find(kept), std::string::npos) << text;
  }
}

// Builds a section from each pair of subkey and value lines. The value lines must bring their own
// last line end; the one added here makes the blank line between sections.
std::string ProfileFile(const std::vector<std::pair<std::string, std::string>>& profiles) {
  std::string body;
  for (const auto& [subkey, values] : profiles) {
    body += "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\" + subkey + "]\n" + values + "\n";
  }
  return Regedit4(body);
}

TEST_F(ProfileTransferTest, ImportMergesSkipsOrReplacesByNameWithFreeNumbers) {
  SetText("0000", "", "Lab A");
  SetText("0000", "Channels", "2");
  SetText("0000", "Port", "COM3");
  SetRaw("0000", "ParamSetup2", REG_BINARY, std::string("60\0", 3));
  // A subkey with a leading dot is no profile, so its "Lab C" must not count as a name that
  // exists, and replacing must not touch it.
  SetText(".settings", "", "Lab C");
  const std::string file = folder_ + "/in.reg";
  // The four sections stand for four outcomes: a name that exists, a new name, a key without a
  // name, which is reported, and a key with a leading dot, which is passed over without a line.
  WriteTextFile(file, ProfileFile({{"0000", "@=\"Lab A\"\n\"Channels\"=\"8\"\n"},
                                   {"0001", "@=\"Lab C\"\n\"Channels\"=\"3\"\n"},
                                   {"0009", "\"Channels\"=\"1\"\n"},
                                   {".hidden", "@=\"Lab D\"\n"}}));

  TransferReport report = ImportProfiles(file.c_str(), false);
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.output,
            (std::vector<std::string>{
                "skipped \"Lab A\": a profile of that name exists (--replace replaces it)",
                "imported \"Lab C\"", "skipped key 0009: it holds no profile name"}));
  // A skipped profile is not merged value by value: Channels stays 2 although the file says 8.
  EXPECT_EQ(RawValue("0000", "Channels"), std::string("2\0", 2));
  // The number comes from the store and not from the file. 0000 is taken by Lab A, so Lab C gets
  // the lowest free one, 0001.
  EXPECT_EQ(RawValue("0001", ""), std::string("Lab C\0", 6));
  EXPECT_EQ(RawValue("0001", "Channels"), std::string("3\0", 2));

  // Both names exist by now, the second because of the first import, so both lines say replaced.
  // The list must not grow.
  report = ImportProfiles(file.c_str(), true);
  EXPECT_EQ(report.output[0], "replaced \"Lab A\"");
  EXPECT_EQ(report.output[1], "replaced \"Lab C\"");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Lab A", "Lab C"}));
  EXPECT_EQ(ReadProfileValues("Lab A").channels.text, std::string("8"));
  // The replaced profile is the file's, in its old key: what the file lacks
  // is gone.
  EXPECT_EQ(RawValue("0000", "Channels"), std::string("8\0", 2));
  EXPECT_EQ(RawValue("0000", "Port"), "<missing>");
  EXPECT_EQ(RawValue("0000", "ParamSetup2"), "<missing>");
  EXPECT_EQ(RawValue(".settings", ""), std::string("Lab C\0", 6));
}

TEST_F(ProfileTransferTest, ImportOfManyProfilesCostsEachLookupAndNumberOnce) {
  if (!kStoreIsAFile) GTEST_SKIP() << "counts the operations of the layer's own store";
  // Registry operations, not time: the work of a lookup that runs through
  // every key, or of numbering that probes from 0000 each time, grows with
  // the square of the profiles.
  const auto operationsFor = [&](int count) {
    // The file's subkeys have five decimal digits, which is not the form of the store's own
    // numbers, so every imported profile has to be given a new one.
    std::string body;
    for (int i = 0; i < count; ++i) {
      char subkey[16];
      std::snprintf(subkey, sizeof subkey, "%05d", i);
      body += "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\" + std::string(subkey) +
              "]\n@=\"Cell " + std::to_string(i) + "\"\n\"Channels\"=\"4\"\n\n";
    }
    const std::string file = folder_ + "/many.reg";
    WriteTextFile(file, Regedit4(body));
    // The file is removed before the path is set again, so that the larger run does not start with
    // the profiles of the smaller one.
    std::filesystem::remove(storePath_);
    SetRegistryStorePath(storePath_.c_str());
    // The seed makes one lookup hit and puts a taken number in the way: Cell 0 is skipped, Cell 1
    // gets 0000, and Cell 2 has to step over 0001 to 0002.
    SetText("0001", "", "Cell 0");
    const unsigned long long before = RegistryOperationCount();
    const TransferReport report = ImportProfiles(file.c_str(), false);
    // The lambda returns a number, so it can use only EXPECT; a failing ASSERT would need a
    // function that returns void.
    EXPECT_EQ(report.output.size(), static_cast<size_t>(count));
    EXPECT_EQ(report.output[0], "skipped \"Cell 0\": a profile of that name exists (--replace replaces it)");
    // The seed and count - 1 imported profiles make count again. This listing is part of the
    // operations counted, because the difference is taken after it.
    EXPECT_EQ(ListProfiles().size(), static_cast<size_t>(count));
    return static_cast<double>(RegistryOperationCount() - before);
  };
  const double small = operationsFor(300);
  const double large = operationsFor(1200);
  // Four times the profiles should cost about four times the operations, while quadratic work
  // would come near 16 times. The limit of 4.5 leaves room for fixed costs.
  EXPECT_LT(large / small, 4.5) << small << " then " << large;
  // The store is the one from the larger run, the last to be set.
  EXPECT_EQ(RawValue("0000", ""), std::string("Cell 1\0", 7));
  EXPECT_EQ(RawValue("0002", ""), std::string("Cell 2\0", 7));
}

TEST_F(ProfileTransferTest, ProfilesTheStoreCouldNotUseRefuseTheWholeFile) {
  SetText("0000", "", "Lab Z");
  const std::string before = StoreText();
  // This profile could be imported by itself and stands first in the file. If it turned up in the
  // store, the import would have written before checking the rest.
  const std::string good = "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0001]\n@=\"Lab A\"\n\n";
  const std::string key = "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0002]\n";
  // The problem text starts where the message becomes specific, since the file and key before it
  // are checked separately. In the second Port case the file spells the value "port": names match
  // without regard to letter case, and the message uses the store's spelling.
  const struct {
    const char* label;
    std::string values;
    std::string problem;
  } cases[] = {
      {"a name of 80 characters", "@=\"" + std::string(80, 'n') + "\"\n",
       "its name is longer than 79 characters"},
      {"a name of 300 characters", "@=\"" + std::string(300, 'n') + "\"\n",
       "its name is longer than 79 characters"},
      {"Channels as a dword", "@=\"Lab B\"\n\"Channels\"=dword:00000004\n",
       "(\"Lab B\"): \"Channels\" is a dword, not a text"},
      {"Port as binary data", "@=\"Lab B\"\n\"port\"=hex:43,4f,4d,31,00\n",
       "(\"Lab B\"): \"Port\" is binary data, not a text"},
      {"DataPath as a multi-string", "@=\"Lab B\"\n\"DataPath\"=hex(7):43,00,00\n",
       "\"DataPath\" is a multi-string, not a text"},
      {"the name as a dword", "@=dword:00000041\n", "its name (@) is a dword, not a text"},
  };
  const std::string file = folder_ + "/refused.reg";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    WriteTextFile(file, Regedit4(good + key + c.values));
    // Replacing is switched on to show that it does not loosen these checks.
    const TransferReport report = ImportProfiles(file.c_str(), true);
    EXPECT_EQ(report.status, 1);
    EXPECT_TRUE(report.output.empty());
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_NE(report.errors[0].find("refused.reg: key 0002 "), std::string::npos) << report.errors[0];
    EXPECT_NE(report.errors[0].find(c.problem + "; nothing was imported"), std::string::npos)
        << report.errors[0];
    // The whole text of the store is compared, so a stray key or value would show as well as a
    // listed profile.
    EXPECT_EQ(StoreText(), before);
  }
  // The longest name the list shows, and an expandable text, are taken.
  WriteTextFile(file, Regedit4(good + key + "@=\"" + std::string(79, 'n') +
                               "\"\n\"DataPath\"=hex(2):43,00,00,00\n"));
  // The limits are exact: 79 characters pass where 80 failed above. The new profiles take 0001 and
  // 0002 behind Lab Z.
  EXPECT_EQ(ImportProfiles(file.c_str(), false).status, 0);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Lab Z", "Lab A", std::string(79, 'n')}));
}

// FIFOs and devices by their Linux names.
#ifndef _WIN32
TEST_F(ProfileTransferTest, TransferFilesThatAreNoRegularFileOrTooLargeAreRefusedAtOnce) {
  SetText("0000", "", "Lab A");
  const std::string fifo = folder_ + "/fifo.reg";
  // Opening a FIFO normally waits until the other end is opened, and no one opens it here. The
  // file's kind must therefore be found out without a blocking open.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string large = folder_ + "/large.reg";
  WriteTextFile(large, "REGEDIT4\n");
  // One byte over the limit: 64 MiB are 67108864 bytes, and the file has 67108865. Growing it this
  // way spares the test from writing them.
  std::filesystem::resize_file(large, 64 * 1024 * 1024 + 1);
  // An open that waited for a writer or reader would end the test here.
  alarm(60);
  // The flag chooses the direction, so the same FIFO is tried for reading and for writing.
  // /dev/zero has no end, which makes refusing it before reading necessary.
  const struct {
    std::string file;
    bool import;
    std::string line;
  } cases[] = {
      {fifo, true, fifo + ": cannot be read: not a regular file"},
      {fifo, false, fifo + ": cannot be written: not a regular file"},
      {"/dev/zero", true, "/dev/zero: cannot be read: not a regular file"},
      {"/dev/null", false, "/dev/null: cannot be written: not a regular file"},
      {large, true, large + ": cannot be read: larger than 64 MiB"},
      {folder_, false, folder_ + ": cannot be written: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TransferReport report = c.import ? ImportProfiles(c.file.c_str(), false)
                                           : ExportProfiles(c.file.c_str(), {}, RegeditForm::kVersion5);
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.errors, std::vector<std::string>{"telvorant: " + c.line});
  }
  // Cancels the alarm, whose signal would otherwise end the process during a later test.
  alarm(0);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Lab A"});
}
#endif

TEST_F(ProfileTransferTest, ExportOntoTheStoreItselfIsRefused) {
  if (!kStoreIsAFile) GTEST_SKIP() << "the store is the system's registry";
  // The store also holds a key outside the profiles, so that the comparison of its text covers
  // data that belongs to other software.
  WriteTextFile(storePath_, Regedit4("[HKEY_CURRENT_USER\\Software\\Other]\n\"Id\"=hex:01\n\n" +
                                     std::string(kProfiles)));
  SetRegistryStorePath(storePath_.c_str());
  const std::string before = StoreText();
  const std::string link = folder_ + "/link.reg";
  std::filesystem::create_symlink(storePath_, link);
  // The same file is given by its own path, through a symbolic link and with a "/./" in the path.
  // Comparing path texts would catch only the first, so the files themselves have to be compared.
  for (const std::string& file : {storePath_, link, folder_ + "/./user.reg"}) {
    SCOPED_TRACE(file);
    const TransferReport report = ExportProfiles(file.c_str(), {}, RegeditForm::kRegedit4);
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.errors, std::vector<std::string>{"telvorant: " + file +
                                                      ": cannot be written: it is the registry "
                                                      "store itself"});
    EXPECT_EQ(StoreText(), before);
  }
  // The store given by a link is the file it names.
  SetRegistryStorePath(link.c_str());
  // The roles are turned round: the store's path is the link now and the export names its target.
  EXPECT_EQ(ExportProfiles(storePath_.c_str(), {}, RegeditForm::kRegedit4).status, 1);
  EXPECT_EQ(StoreText(), before);
}

TEST_F(ProfileTransferTest, RunStatesStayInTheirStore) {
  SetText("0000", "", "Lab A");
  // A run state is RunState followed by digits, in any letter case, so runstate10 is left out too.
  // RunStateNotes only shares the beginning and is an ordinary value that has to be exported.
  SetText("0000", "RunState1", "phase=1 step=1 file=/data/a.tlv");
  SetText("0000", "runstate10", "phase=1 step=1 file=/data/b.tlv");
  SetText("0000", "RunStateNotes", "kept");
  const std::string file = folder_ + "/out.reg";
  ASSERT_EQ(ExportProfiles(file.c_str(), {}, RegeditForm::kRegedit4).status, 0);
  const std::string text = FileText(file);
  EXPECT_EQ(text.find("/data/"), std::string::npos) << text;
  EXPECT_NE(text.find("\"RunStateNotes\"=\"kept\""), std::string::npos) << text;
  ASSERT_EQ(ExportProfiles(file.c_str(), {"Lab A"}, RegeditForm::kVersion5).status, 0);
  // Version 5.00 is written as UTF-16, so the text sought must be encoded the same way; a search
  // for plain bytes would find nothing even if the run states were there.
  EXPECT_EQ(FileText(file).find(Utf16("/data/")), std::string::npos);

  // A file that carries them (an export of an earlier version) leaves them
  // out too.
  WriteTextFile(file, ProfileFile({{"0000", "@=\"Lab B\"\n\"RunState2\"=\"phase=1 file=/x\"\n"}}));
  ASSERT_EQ(ImportProfiles(file.c_str(), false).status, 0);
  // Lab A still holds 0000, so the profile from the file is looked for under 0001.
  EXPECT_EQ(RawValue("0001", ""), std::string("Lab B\0", 6));
  EXPECT_EQ(RawValue("0001", "RunState2"), "<missing>");
}

TEST_F(ProfileTransferTest, NameWithALineBreakSurvivesTheWindowsRoundTrip) {
  // As Windows' and Wine's regedit export such a name.
  const std::string file = folder_ + "/windows.reg";
  // The file holds the escapes backslash-n and backslash-r as two characters each inside the
  // quotes, while its own line ends are real CR LF. A reader that splits lines after resolving
  // escapes would break the name apart.
  WriteTextFile(file, "\xFF\xFE" + Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\r\n"
                                         "@=\"Cell\\nA\\r\\nB\"\r\n\"Channels\"=\"2\"\r\n"));
  TransferReport report = ImportProfiles(file.c_str(), false);
  // In the report each of the three control characters becomes a question mark, so a name cannot
  // break the line. The stored name keeps the real characters, as the list shows.
  EXPECT_EQ(report.output, std::vector<std::string>{"imported \"Cell?A??B\""});
  EXPECT_EQ(Listed(), std::vector<std::string>{"Cell\nA\r\nB"});
  const std::string back = folder_ + "/back.reg";
  ASSERT_EQ(ExportProfiles(back.c_str(), {"Cell\nA\r\nB"}, RegeditForm::kVersion5).status, 0);
  // The store is emptied so that the second import depends only on the file exported here.
  std::filesystem::remove(storePath_);
  SetRegistryStorePath(storePath_.c_str());
  ASSERT_EQ(ImportProfiles(back.c_str(), false).status, 0);
  EXPECT_EQ(ReadProfileValues("Cell\nA\r\nB").channels.text, std::string("2"));
  // The first file is imported once more. It is skipped only if the name that went out and came
  // back equals the original byte for byte; otherwise there would be two profiles.
  report = ImportProfiles(file.c_str(), false);
  EXPECT_EQ(report.output[0].rfind("skipped ", 0), 0u) << report.output[0];
  EXPECT_EQ(ListProfiles().size(), 1u);
}

TEST_F(ProfileTransferTest, CharacterWithNoByteBecomesAQuestionMarkAndTheLineSaysSo) {
  const std::string file = folder_ + "/euro.reg";
  // The raw bytes are UTF-16 with the low byte first: A9 03 is U+03A9, and 03 26 04 26 are U+2603
  // and U+2604. None of them has a single-byte form. They are given with a length and joined
  // outside Utf16, which would put a zero after each byte.
  WriteTextFile(file, "\xFF\xFE" +
                          Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\r\n"
                                "@=\"Lab ") +
                          std::string("\xA9\x03", 2) +
                          Utf16("\"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0001]\r\n"
                                "@=\"Lab B\"\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0002]\r\n"
                                "@=\"Lab C\"\r\n\"Notes\"=\"") +
                          std::string("\x03\x26\x04\x26", 4) + Utf16("\"\r\n"));
  const TransferReport report = ImportProfiles(file.c_str(), false);
  // The count is kept for each profile and covers its values as well as its name: one in the name
  // of the first, none in the second, two in the Notes of the third.
  EXPECT_EQ(report.output,
            (std::vector<std::string>{
                "imported \"Lab ?\" (1 character with no single-byte form became ?)",
                "imported \"Lab B\"",
                "imported \"Lab C\" (2 characters with no single-byte form became ?)"}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Lab ?", "Lab B", "Lab C"}));
}

TEST_F(ProfileTransferTest, ImportThatCannotBeDoneSaysWhyInOneLine) {
  WriteTextFile(folder_ + "/broken.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:0g\n");
  WriteTextFile(folder_ + "/empty.reg", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Other]\n");
  WriteTextFile(folder_ + "/good.reg", Regedit4(kProfiles));
  struct Case {
    std::string file;
    int status;
    std::string line;
  };
  // A file without profiles is no failure: its status is 0 and its line is in the output, not
  // among the errors. The expected texts are only line endings, which leaves out the changing
  // folder name.
  const std::vector<Case> cases = {
      {folder_ + "/missing.reg", 1, "missing.reg: cannot be read: No such file or directory"},
      {folder_, 1, ": cannot be read: Is a directory"},
      {folder_ + "/broken.reg", 1, "broken.reg: not a registry export that can be read (line 4: bad hex data)"},
      {folder_ + "/empty.reg", 0, "empty.reg holds no profiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TransferReport report = ImportProfiles(c.file.c_str(), false);
    EXPECT_EQ(report.status, c.status);
    const std::vector<std::string>& lines = c.status == 0 ? report.output : report.errors;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(c.line)) << lines[0];
  }

  if (!kStoreIsAFile) return;
  WriteTextFile(folder_ + "/file", "");
  // A regular file stands where the store's folder would have to be, so the store cannot be
  // created whatever rights the user has.
  SetRegistryStorePath((folder_ + "/file/user.reg").c_str());
  testing::internal::CaptureStderr();
  const TransferReport unwritable = ImportProfiles((folder_ + "/good.reg").c_str(), false);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(unwritable.status, 1);
  // Nothing may be reported as imported when the store could not be saved, even though the file
  // itself was read without trouble.
  EXPECT_TRUE(unwritable.output.empty());
  ASSERT_EQ(unwritable.errors.size(), 1u);
  EXPECT_NE(unwritable.errors[0].find("nothing was imported"), std::string::npos);
  // The failed import must not leave its profiles visible in memory either; the list has to agree
  // with what was saved.
  EXPECT_TRUE(Listed().empty());
}

void ProfileTransferTest::StoreAwkwardProfiles() {
  // The names hold what the file format itself uses: quotes, backslashes, semicolons and brackets.
  // Others look like percent escapes, hold control characters, reach the 79-character limit or use
  // bytes from 80 upwards.
  const std::vector<std::string> names = {"Caf\xE9 \"A\" \\ ; [x]", "%41%e9 50%", "\x01tab\there",
                                          std::string(79, 'n'), "\xFF\xA0\x80"};
  std::string program;
  // All 256 byte values once, zero included, so a program cut at a zero or changed by a text
  // conversion would not come back equal.
  for (int byte = 0; byte < 256; ++byte) program += static_cast<char>(byte);
  for (size_t i = 0; i < names.size(); ++i) {
    ProfileKeyPath keyPath{};
    ASSERT_TRUE(OpenOrCreateProfileKey(names[i].c_str(), keyPath));
    WriteProfileValues(keyPath.text, names[i].c_str(), "4", "COM1", "C:\\data\\\"x\" ;");
    // The number is whatever OpenOrCreateProfileKey chose, so it is taken from behind the last
    // backslash of the path.
    const std::string subkey = std::strrchr(keyPath.text, '\\') + 1;
    SetRaw(subkey, "ParamSetup1", REG_BINARY, program);
    // The type says text but the closing zero is missing. An export that added one would change
    // the data.
    SetRaw(subkey, "no zero", REG_SZ, "abc");
    // Line breaks stand in both the value's name and its data. The lengths here and below count
    // the zeros inside and at the end: x, CR, LF, y and the zero make 5.
    SetRaw(subkey, "line\nbreak", REG_SZ, std::string("x\r\ny\0", 5));
    SetRaw(subkey, "count", REG_DWORD, std::string("\1\2\3\4", 4));
    SetRaw(subkey, "expand", REG_EXPAND_SZ, std::string("%HOME%\xE9\0", 8));
    SetRaw(subkey, "multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5));
  }
}

TEST_F(ProfileTransferTest, ExportsImportBackExactlyInBothForms) {
  StoreAwkwardProfiles();
  for (const RegeditForm form : {RegeditForm::kVersion5, RegeditForm::kRegedit4}) {
    SCOPED_TRACE(form == RegeditForm::kVersion5 ? "Version 5.00" : "REGEDIT4");
    // The second round has to export the original store again and not the copy that the first
    // round imported into.
    SetRegistryStorePath(storePath_.c_str());
    const std::string file = folder_ + "/out.reg";
    const TransferReport exported = ExportProfiles(file.c_str(), {}, form);
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.output.size(), 5u);

    // Each form gets an empty store, since names left from the first round would make every import
    // of the second a skip.
    const std::string fresh =
        folder_ + (form == RegeditForm::kVersion5 ? "/fresh5.reg" : "/fresh4.reg");
    SetRegistryStorePath(fresh.c_str());
    const TransferReport imported = ImportProfiles(file.c_str(), false);
    EXPECT_EQ(imported.status, 0);
    for (const std::string& line : imported.output) EXPECT_TRUE(line.starts_with("imported "));
    const std::string again = folder_ + "/again.reg";
    EXPECT_EQ(ExportProfiles(again.c_str(), {}, form).status, 0);
    // Exporting the copy and comparing whole files covers each name, type and byte at once,
    // without listing the expected values.
    EXPECT_EQ(FileText(again), FileText(file));
    if (kStoreIsAFile) {
      // Both stores were filled from nothing in the same order, so even the subkey numbers agree
      // and the store files can be compared as they are.
      EXPECT_EQ(FileText(fresh), StoreText());
    }
  }
}

TEST_F(ProfileTransferTest, ExportOfNamedProfilesOrNone) {
  SetText("0000", "", "Lab A");
  SetText("0001", "", "Lab B");
  const std::string file = folder_ + "/named.reg";
  const TransferReport named = ExportProfiles(file.c_str(), {"Lab B"}, RegeditForm::kRegedit4);
  EXPECT_EQ(named.output, std::vector<std::string>{"exported \"Lab B\""});
  const std::string text = FileText(file);
  // The root key has its own section before the profiles, also in a named export, and the lines
  // end in CR LF.
  EXPECT_TRUE(text.starts_with("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant]\r\n"));
  EXPECT_NE(text.find("@=\"Lab B\"\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Lab A"), std::string::npos);

  // The earlier export is removed, so that the file's absence at the end shows that the failed
  // call wrote nothing.
  std::filesystem::remove(file);
  // Lab A exists and only Lab Z does not. The names must all be looked up before writing, as one
  // unknown name stops the whole export.
  const TransferReport missing = ExportProfiles(file.c_str(), {"Lab A", "Lab Z"}, RegeditForm::kVersion5);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.errors,
            std::vector<std::string>{"telvorant: no profile named \"Lab Z\"; nothing exported"});
  EXPECT_FALSE(std::filesystem::exists(file));
}

// Points the state folder and the event log into the test's folder, so that kept copies and log
// lines do not reach the user's own. It puts the environment back afterwards.
class DeletedProfileTest : public SettingsStoreTest {
 protected:
  void SetUp() override {
    SettingsStoreTest::SetUp();
    // The value is copied before the variable is set, because the pointer from getenv may no
    // longer be valid after that.
    const char* state = std::getenv(kStateHomeVariable);
    if (state != nullptr) oldState_ = state;
    SetEnvironment(kStateHomeVariable, folder_.c_str());
    SetEventLogPath((folder_ + "/events.log").c_str());
  }
  // Undoes the set-up in reverse order, with the base class last.
  void TearDown() override {
    SetEventLogPath(nullptr);
    if (oldState_.empty()) {
      UnsetEnvironment(kStateHomeVariable);
    } else {
      SetEnvironment(kStateHomeVariable, oldState_.c_str());
    }
    SettingsStoreTest::TearDown();
  }
  std::string oldState_;
};

TEST_F(DeletedProfileTest, DeletedProfileIsKeptLoggedAndComesBack) {
  SetText("0000", "", "Lab/1");
  SetRaw("0000", "ParamSetup1", REG_BINARY, std::string("60\0", 3));
  // The copy is read from the store, so it has to be made before the profile is deleted. Keeping
  // alone does not delete, which is why DeleteProfile follows as a step of its own.
  const std::string kept = KeepDeletedProfile("Lab/1");
  ASSERT_FALSE(kept.empty());
  const std::string keptAs =
      (std::filesystem::path(StateFolderBelow(folder_)) / "deleted" / "Lab_1-").string();
  // Only the start and the end of the name are fixed: the slash becomes an underscore and a hyphen
  // follows the name. What stands between them tells copies apart.
  EXPECT_EQ(kept.rfind(keptAs, 0), 0u) << kept;
  EXPECT_TRUE(kept.ends_with(".reg"));
  EXPECT_TRUE(FileText(kept).starts_with("\xFF\xFE" + Utf16("Windows Registry Editor Version 5.00\r\n")));
  EXPECT_NE(FileText(folder_ + "/events.log").find("deleted profile \"Lab/1\" kept as " + kept),
            std::string::npos);
  // An unknown profile gives an empty path, the same sign of failure that the test rules out
  // above.
  EXPECT_TRUE(KeepDeletedProfile("no such profile").empty());

  ASSERT_TRUE(DeleteProfile("Lab/1"));
  EXPECT_TRUE(Listed().empty());
  // The kept copy is an ordinary export and comes back through the normal import. It gets 0000
  // again because the delete freed that number.
  EXPECT_EQ(ImportProfiles(kept.c_str(), false).status, 0);
  EXPECT_EQ(Listed(), std::vector<std::string>{"Lab/1"});
  EXPECT_EQ(RawValue("0000", "ParamSetup1"), std::string("60\0", 3));
}

// The name on disk, as the folder lists it, holds the profile's characters
// (code page texts, UTF-8 in the test) on either system.
TEST_F(DeletedProfileTest, KeptCopysNameHoldsNothingEitherSystemRefuses) {
  // The characters that file names cannot hold on Windows, control characters and 7F each become
  // an underscore. A leading dot gets one in front, so the file is not hidden. The other bytes are
  // read in the code page: E4 becomes C3 A4 in UTF-8 and 80 becomes E2 82 AC.
  const struct {
    const char* profile;
    const char* stem;
  } cases[] = {
      {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\x7F", "tab_here_"},
      {".lab", "_.lab"},
      {"Zelle \xE4\xF6\xFC \xB5 \x80", "Zelle \xC3\xA4\xC3\xB6\xC3\xBC \xC2\xB5 \xE2\x82\xAC"},
  };
  const std::filesystem::path folder = PathOfSystemText(DeletedProfilesFolder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem);
    // The folder is emptied in each round, so the single entry found afterwards must be this
    // round's copy.
    std::filesystem::remove_all(folder);
    SetText("0000", "", c.profile);
    const std::string kept = KeepDeletedProfile(c.profile);
    ASSERT_FALSE(kept.empty());
    std::vector<std::filesystem::path> listed;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      listed.push_back(entry.path());
    }
    ASSERT_EQ(listed.size(), 1u);
    // u8string gives UTF-8 on either system, whatever the native form of a path is, so one
    // expected text serves both. The comparison takes one character more than the stem to include
    // the hyphen.
    const std::u8string name = listed[0].filename().u8string();
    EXPECT_EQ(std::string(name.begin(), name.end()).substr(0, std::strlen(c.stem) + 1),
              std::string(c.stem) + "-");
    // The returned text may be encoded differently from the listed path, so the check is that both
    // lead to the same file.
    EXPECT_TRUE(std::filesystem::equivalent(PathOfSystemText(kept), listed[0]));
  }
}

TEST_F(DeletedProfileTest, KeptCopyIsPrivateWhateverTheUmask) {
  if (!kStoreIsAFile) GTEST_SKIP() << "POSIX modes; Windows' profile folder is the user's alone";
  SetText("0000", "", "Lab A");
  SetText("0000", "DataPath", "/home/lab/cells");
  // This mask would turn the usual 0666 into 0644, readable by others. The copies must be 0600
  // regardless, so the mode has to be asked for when the file is made.
  const mode_t before = umask(022);
  const std::string first = KeepDeletedProfile("Lab A");
  // A second copy made at once must get another name instead of replacing the first.
  const std::string second = KeepDeletedProfile("Lab A");
  // The mask belongs to the whole process, so it is put back before the first ASSERT that could
  // leave the test.
  umask(before);
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  for (const std::string& kept : {first, second}) {
    SCOPED_TRACE(kept);
    struct stat status {};
    ASSERT_EQ(stat(kept.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  }
  struct stat folder {};
  ASSERT_EQ(stat((folder_ + "/telvorant/deleted").c_str(), &folder), 0);
  // The folder is closed to others as well; with this mask an ordinary new folder would be 0755,
  // and its file names would show the profile names.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
}

TEST_F(DeletedProfileTest, OnlyTheNewestFiftyAreKept) {
  const std::filesystem::path folder = std::filesystem::path(StateFolderBelow(folder_)) / "deleted";
  std::filesystem::create_directories(folder);
  // The files lie an hour back and are one second apart, so their age follows their number and the
  // new copy is the newest beyond doubt.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (int i = 0; i < 52; ++i) {
    const std::filesystem::path path = folder / ("old" + std::to_string(100 + i) + ".reg");
    WriteTextFile(path.string(), "REGEDIT4\n");
    std::filesystem::last_write_time(path, old + std::chrono::seconds(i));
  }
  SetText("0000", "", "Lab A");
  const std::string kept = KeepDeletedProfile("Lab A");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // 52 old files and the new copy make 53, so the three oldest, old100 to old102, have to go.
  ASSERT_EQ(names.size(), kDeletedProfilesKept);
  // The sort is by bytes and "L" comes before "o", so the new copy is first and the oldest file
  // left, old103, is second.
  EXPECT_EQ((folder / names.front()).string(), kept);
  EXPECT_EQ(names[1], "old103.reg");
}

}  // namespace
