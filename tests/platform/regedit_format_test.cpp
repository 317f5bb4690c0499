// Registry export text as people bring it: the forms a hand edit or regedit
// writes, both file forms and their encodings, names outside ASCII, other
// hives, and export files that read back exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/regedit_format.h"
#include "platform/registry/registry.h"

namespace {

std::vector<BYTE> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Makes little-endian UTF-16 by adding a zero byte after each character, so "A" becomes 41 00.
// This is right for ASCII only; tests add other characters as raw bytes.
std::string Utf16(const std::string& ascii) {
  std::string bytes;
  for (const char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// Returns a pointer into the tree, or null when the key or the value is missing. The tree must
// outlive the pointer.
const RegistryValue* ValueAt(RegeditTree& tree, const KeyPath& path, const std::string& name) {
  RegistryKey* key = FindKey(tree.currentUser, path);
  return key == nullptr ? nullptr : FindValue(*key, name);
}

const KeyPath kKeyA = {"a"};

TEST(RegeditFormatTest, ReadsTheFormsOfAHandEdit) {
  struct Case {
    const char* label;
    std::string body;  // after "REGEDIT4\n[HKEY_CURRENT_USER\a]\n" unless it has a section
    DWORD type;
    std::string data;
  };
  // Quoted texts gain a final zero byte when read, so "x" is expected as two bytes. Expected data
  // holding zeros are given with their length, because a plain literal would end at the first one.
  // A dword is stored lowest byte first: 0000000A becomes 0a 00 00 00, and the short 1f is filled
  // up with zeros.
  const std::vector<Case> cases = {
      {"indented", "  \t\"v\"=\"x\"\n", REG_SZ, std::string("x\0", 2)},
      {"comment after a value", "\"v\"=\"x;y\" ; said \"so\"\n", REG_SZ, std::string("x;y\0", 4)},
      {"comment lines", "; one\n  ; two\n\"v\"=hex:01 ;three\n", REG_BINARY, "\x01"},
      {"comment after the section", "[HKEY_CURRENT_USER\\a]   ; the key\n\"v\"=hex:02\n",
       REG_BINARY, "\x02"},
      {"blanks around =", "\"v\"  =  \"x\"\n", REG_SZ, std::string("x\0", 2)},
      {"default value with blanks", "@ = hex:03\n", REG_BINARY, "\x03"},
      {"blanks around commas", "\"v\"=hex: 01, 02 ,03\n", REG_BINARY, "\x01\x02\x03"},
      {"trailing comma", "\"v\"=hex:01,02,\n", REG_BINARY, "\x01\x02"},
      {"continuation with blanks and a comment", "\"v\"=hex:01, \\ ; more\n    02\n",
       REG_BINARY, "\x01\x02"},
      {"upper-case hex and keywords", "\"v\"=HEX(2):4A,6b,00\n", REG_EXPAND_SZ,
       std::string("Jk\0", 3)},
      {"lower-case hive", "[hkey_current_user\\a]\n\"v\"=dword:0000000A\n", REG_DWORD,
       std::string("\x0a\0\0\0", 4)},
      {"short dword", "\"v\"=dword:1f\n", REG_DWORD, std::string("\x1f\0\0\0", 4)},
      {"no final line end", "\"v\"=\"x\"", REG_SZ, std::string("x\0", 2)},
      {"CR LF", "\"v\"=hex:01,\\\r\n  02\r\n", REG_BINARY, "\x01\x02"},
      {"empty hex", "\"v\"=hex(0):\n", REG_NONE, ""},
      {"line ends and zeros escaped as regedit writes them", "\"v\"=\"a\\nb\\r\\n\\0c\"\n",
       REG_SZ, std::string("a\nb\r\n\0c\0", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A body that begins with its own section is used as it stands; the others get the common
    // header line put before them.
    const bool ownSection = c.body.find('[') == 0;
    const std::string text = "REGEDIT4\n" + std::string(ownSection ? "" : "[HKEY_CURRENT_USER\\a]\n") + c.body;
    RegeditTree tree;
    const RegeditReading reading = ReadRegeditText(text, tree);
    ASSERT_TRUE(reading.ok) << reading.line << ": " << reading.problem;
    // The default value is stored under the empty name. An @ anywhere in the body selects it, so a
    // new case for "v" must not contain that character.
    const RegistryValue* value = ValueAt(tree, kKeyA, c.body.find('@') != std::string::npos ? "" : "v");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, c.type);
    EXPECT_EQ(value->data, Bytes(c.data));
  }
}

TEST(RegeditFormatTest, RefusedFormsNameTheirLine) {
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"REGEDIT4\n\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:0x\n", "bad hex data"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\n\"v\"=-\n", "a value deletion"},
      {"REGEDIT4\n\n\n[-HKEY_CURRENT_USER\\a]\n", "a key deletion"},
      {"REGEDIT4\n; c\n[HKEY_CURRENT_USER\\a]\n\"v\"=\"open\n", "a broken quoted text"},
      {"\xFF\xFE" + Utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n@=hex:zz\r\n"),
       "bad hex data"},
  };
  for (const auto& [text, problem] : cases) {
    SCOPED_TRACE(text);
    RegeditTree tree;
    const RegeditReading reading = ReadRegeditText(text, tree);
    EXPECT_FALSE(reading.ok);
    EXPECT_EQ(reading.line, 4u);
    EXPECT_STREQ(reading.problem, problem);
  }
}

TEST(RegeditFormatTest, Version5ReadsInUtf16WithOrWithoutItsMark) {
  // "Lab é€Ω" and a hex(2) text in UTF-16; the euro sign is byte 80 of the
  // code page, omega has no byte.
  const std::string body =
      Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0003]\r\n@=\"Lab ") +
      std::string("\xE9\0\xAC\x20\xA9\x03", 6) +
      Utf16("\"\r\n\"Path\"=hex(2):43,00,3a,00,00,00\r\n");
  // The second text lacks the FF FE mark, so the reader has to recognise UTF-16 from the rest of
  // the bytes.
  for (const std::string& text : {"\xFF\xFE" + body, body}) {
    RegeditTree tree;
    const RegeditReading reading = ReadRegeditText(text, tree);
    ASSERT_TRUE(reading.ok) << reading.line << ": " << reading.problem;
    EXPECT_EQ(reading.form, RegeditForm::kVersion5);
    const KeyPath profile = {"Software", "Brondel", "Telvorant", "0003"};
    // The three characters take different ways: E9 keeps its value, the euro sign 20AC becomes 80,
    // and omega, which has no byte, becomes a question mark.
    EXPECT_EQ(ValueAt(tree, profile, "")->data, Bytes(std::string("Lab \xE9\x80?\0", 8)));
    const RegistryValue* path = ValueAt(tree, profile, "Path");
    EXPECT_EQ(path->type, REG_EXPAND_SZ);
    // In this form hex(2) lists UTF-16 units, so the six bytes 43 00 3a 00 00 00 shrink to the
    // three bytes of "C:" and its zero.
    EXPECT_EQ(path->data, Bytes(std::string("C:\0", 3)));
    // Only omega was lost, so one key is reported with a count of one; the euro sign does not
    // count as replaced.
    ASSERT_EQ(reading.replaced.size(), 1u);
    EXPECT_EQ(reading.replaced[0].key, profile);
    EXPECT_EQ(reading.replaced[0].count, 1u);
  }
}

TEST(RegeditFormatTest, RefusalsOfLineEndsAndContinuationsNameTheirProblem) {
  const struct {
    std::string text;
    size_t line;
    const char* problem;
  } cases[] = {
      {"REGEDIT4\r\r[HKEY_CURRENT_USER\\a]\r\"v\"=\"x\"\r", 1,
       "a line end of CR alone (lines must end in CR LF or LF)"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=\"x\"\r\"w\"=\"y\"\n", 3,
       "a line end of CR alone (lines must end in CR LF or LF)"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\\", 3,
       "a line ending in \\ is the last line"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\\\n[HKEY_CURRENT_USER\\b]\n", 4,
       "a line ending in \\ followed by a key or value instead of more hex bytes"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=hex:01,\\\n\"w\"=hex:02\n", 4,
       "a line ending in \\ followed by a key or value instead of more hex bytes"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"v\"=\"x\" \\\n  y\n", 3,
       "a line ending in \\ after data that are not hex bytes"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\a]\n\"a=b\"=dword:1\\\n  2\n", 3,
       "a line ending in \\ after data that are not hex bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RegeditTree tree;
    const RegeditReading reading = ReadRegeditText(c.text, tree);
    EXPECT_FALSE(reading.ok);
    EXPECT_EQ(reading.line, c.line);
    EXPECT_STREQ(reading.problem, c.problem);
  }
}

TEST(RegeditFormatTest, SingleByteTextsAreWindows1252AndAMarkMeansUtf8) {
  // "Zelle Ä€…" as Notepad saves it (UTF-8 with its mark), and as Windows'
  // regedit writes it (the ANSI code page's bytes).
  const std::string utf8 = "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n"
                           "@=\"Zelle \xC3\x84\xE2\x82\xAC\xE2\x80\xA6\"\r\n";
  // Here the three special characters are one byte each, while the UTF-8 text spends two, three
  // and three on them. Both must end up as C4 80 85.
  const std::string ansi = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\a]\r\n@=\"Zelle \xC4\x80\x85\"\r\n";
  for (const std::string& text : {utf8, ansi}) {
    SCOPED_TRACE(text);
    RegeditTree tree;
    const RegeditReading reading = ReadRegeditText(text, tree);
    ASSERT_TRUE(reading.ok) << reading.line << ": " << reading.problem;
    EXPECT_EQ(reading.form, RegeditForm::kRegedit4);
    EXPECT_EQ(ValueAt(tree, kKeyA, "")->data, Bytes(std::string("Zelle \xC4\x80\x85\0", 10)));
  }
  // In UTF-16 those bytes are their characters, and a quoted text holds them.
  RegistryKey key{"a", {}, {}};
  // As UTF-16 these bytes become 20AC, 2026 and 0178, which appear below with the low byte first:
  // AC 20, 26 20, 78 01.
  SetValue(key, "", REG_SZ, Bytes(std::string("\x80\x85\x9F\0", 4)));
  // Byte 81 has no character in Windows-1252, so quoted text could not hold it. The writer is
  // expected to fall back to hex(1), with each byte widened to a 16-bit unit.
  SetValue(key, "unassigned", REG_SZ, Bytes(std::string("\x81\0", 2)));
  const std::string file = WriteRegeditExport(key, {"a"}, RegeditForm::kVersion5);
  EXPECT_NE(file.find(Utf16("@=\"") + std::string("\xAC\x20\x26\x20\x78\x01", 6) + Utf16("\"")),
            std::string::npos);
  EXPECT_NE(file.find(Utf16("\"unassigned\"=hex(1):81,00,00,00")), std::string::npos);
}

TEST(RegeditFormatTest, OtherHivesAndSoftwareAreKeptAndWrittenBack) {
  const std::string text =
      "REGEDIT4\r\n\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\r\n\"Id\"=dword:00000001\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\Other\\Caf\xE9]\r\n\"N\xE9\"=\"1\"\r\n\r\n"
      "[hkey_users\\.DEFAULT]\r\n";
  RegeditTree tree;
  ASSERT_TRUE(ReadRegeditText(text, tree).ok);
  // The output differs from the input in form but not in content. The current user's hive comes
  // first, parent keys that the input only implied get sections of their own, the dword turns into
  // hex(4) and lines end in LF. The hive spelled in lower case keeps its spelling.
  EXPECT_EQ(WriteRegeditText(tree),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Other]\n\n"
            "[HKEY_CURRENT_USER\\Software\\Other\\Caf\xE9]\n\"N\xE9\"=\"1\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"Id\"=hex(4):01,00,00,00\n\n"
            "[hkey_users\\.DEFAULT]\n\n");
}

TEST(RegeditFormatTest, NamesAreCodePageBytesAndOldEscapesStillRead) {
  RegeditTree tree;
  // In key names %e9 is read as byte E9 and %25 as a percent sign, while %20 stays as written. In
  // quoted names the escape is \xe9 instead.
  ASSERT_TRUE(ReadRegeditText("REGEDIT4\n[HKEY_CURRENT_USER\\caf%e9\\50%20off\\100%25]\n"
                              "\"caf\\xe9\"=\"1\"\n",
                              tree)
                  .ok);
  const KeyPath path = {"caf\xE9", "50%20off", "100%"};
  ASSERT_NE(ValueAt(tree, path, "caf\xE9"), nullptr);
  // Writing does not bring the old escapes back: E9 goes out as the raw byte and "100%" with its
  // bare percent sign.
  EXPECT_EQ(WriteRegeditText(tree),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\caf\xE9]\n\n"
            "[HKEY_CURRENT_USER\\caf\xE9\\50%20off]\n\n"
            "[HKEY_CURRENT_USER\\caf\xE9\\50%20off\\100%]\n\"caf\xE9\"=\"1\"\n\n");

  // Line ends in names as regedit escapes them; other controls as \xHH.
  RegistryKey key{"a", {}, {}};
  SetValue(key, std::string("two\r\nlines\x01", 11), REG_BINARY, {1});
  EXPECT_NE(WriteRegeditExport(key, {"a"}, RegeditForm::kRegedit4).find("\"two\\r\\nlines\\x01\"="),
            std::string::npos);
}

// Names a reader could take for something else, and every kind of data.
RegistryKey AwkwardKey() {
  RegistryKey key{"Telvorant", {}, {}};
  // Refers to the subkey inside key, so the values set below become part of the returned tree.
  RegistryKey& profile = ObtainSubkey(key, "0000");
  SetValue(profile, "", REG_SZ, Bytes(std::string("Caf\xE9 \"A\" \\ ; [x]\0", 18)));
  SetValue(profile, "Channels", REG_SZ, Bytes(std::string("4\0", 2)));
  // 120 bytes do not fit on one line, so this value also exercises continuation lines.
  SetValue(profile, "ParamSetup1", REG_BINARY, std::vector<BYTE>(120, 0xA5));
  // Reading quoted text adds a final zero, so "abc" without one would come back as four bytes if
  // it were written that way. It has to return as exactly three.
  SetValue(profile, "no zero", REG_SZ, Bytes("abc"));
  // A zero in the middle must not end the text early.
  SetValue(profile, "two zeros", REG_SZ, Bytes(std::string("a\0b\0", 4)));
  SetValue(profile, "line\nbreak\x01\x7f\x80\x9f", REG_SZ, Bytes(std::string("x\ny\r\x85\0", 6)));
  SetValue(profile, "expand", REG_EXPAND_SZ, Bytes(std::string("%HOME%\xFF\0", 8)));
  SetValue(profile, "multi", REG_MULTI_SZ, Bytes(std::string("a\0b\0\0", 5)));
  SetValue(profile, "dword", REG_DWORD, {1, 2, 3, 4});
  SetValue(profile, "qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
  SetValue(profile, "none", REG_NONE, {});
  // A type outside the named ones has to survive as its bare number.
  SetValue(profile, "odd type", 0x12345678, {9});
  SetValue(profile, "odd text", REG_EXPAND_SZ, {'a', 'b', 'c'});
  // These hold characters that mean something in a section line: brackets, a semicolon, a
  // backslash and control bytes. "%41%e9" has to come back as those six characters, although the
  // reader decodes %e9 in older texts.
  for (const char* name : {"a] ;b", "%41%e9", "back\\slash", "\x01\xE9]", "x]", ".hidden"}) {
    ObtainSubkey(profile, name);
  }
  return key;
}

// Compares names, types, data and order, so the same values in another order count as different.
// The sizes are compared first, which keeps the loops below within b as well.
bool SameTree(const RegistryKey& a, const RegistryKey& b) {
  if (a.name != b.name || a.values.size() != b.values.size() ||
      a.subkeys.size() != b.subkeys.size()) {
    return false;
  }
  for (size_t i = 0; i < a.values.size(); ++i) {
    const RegistryValue& x = a.values[i];
    const RegistryValue& y = b.values[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (size_t i = 0; i < a.subkeys.size(); ++i) {
    if (!SameTree(a.subkeys[i], b.subkeys[i])) return false;
  }
  return true;
}

TEST(RegeditFormatTest, ExportsReadBackExactlyInBothForms) {
  const RegistryKey key = AwkwardKey();
  const KeyPath path = {"Software", "Brondel", "Telvorant"};
  for (const RegeditForm form : {RegeditForm::kRegedit4, RegeditForm::kVersion5}) {
    SCOPED_TRACE(form == RegeditForm::kRegedit4 ? "REGEDIT4" : "Version 5.00");
    const std::string file = WriteRegeditExport(key, path, form);
    RegeditTree tree;
    const RegeditReading reading = ReadRegeditText(file, tree);
    ASSERT_TRUE(reading.ok) << reading.line << ": " << reading.problem;
    EXPECT_EQ(reading.form, form);
    // No character was replaced, so even the bytes above 7F went through both encodings without
    // loss.
    EXPECT_TRUE(reading.replaced.empty());
    // The last part of the path is also the name of the exported key, which SameTree compares
    // along with the contents.
    const RegistryKey* read = FindKey(tree.currentUser, path);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(SameTree(*read, key));
  }
}

TEST(RegeditFormatTest, Version5ExportIsUtf16WithMarkAndCrLf) {
  RegistryKey key{"Telvorant", {}, {}};
  RegistryKey& profile = ObtainSubkey(key, "0000");
  SetValue(profile, "", REG_SZ, Bytes(std::string("Caf\xE9\0", 5)));
  SetValue(profile, "Path", REG_EXPAND_SZ, Bytes(std::string("C:\0", 3)));
  SetValue(profile, "ParamSetup1", REG_BINARY, {0x36, 0x30});
  const std::string file =
      WriteRegeditExport(key, {"Software", "Brondel", "Telvorant"}, RegeditForm::kVersion5);
  // Spelled out in full: the FF FE mark, CR LF line ends and a blank line after each section. The
  // three bytes of Path are widened to six, because hex(2) holds text, while the binary value
  // keeps its two bytes. E9 is added by hand since Utf16 takes ASCII only.
  const std::string expected =
      "\xFF\xFE" +
      Utf16("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant]\r\n\r\n"
            "[HKEY_CURRENT_USER\\Software\\Brondel\\Telvorant\\0000]\r\n@=\"Caf") +
      std::string("\xE9\0", 2) +
      Utf16("\"\r\n\"Path\"=hex(2):43,00,3a,00,00,00\r\n\"ParamSetup1\"=hex:36,30\r\n\r\n");
  EXPECT_EQ(file, expected);
}

}  // namespace
