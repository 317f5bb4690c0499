// The profile store: finding, numbering, listing, deleting, the editor's
// texts and ProfileSettings with its integer rule.
#include <cstring>
#include <vector>

#include "tests/settings/settings_store_fixture.h"

namespace {

using ProfileStoreTest = SettingsStoreTest;

// The names come back in enumeration order, so a comparison with a literal list checks the order
// of the subkeys as well as their names.
std::vector<std::string> Listed() {
  std::vector<std::string> names;
  for (const ProfileName& name : ListProfiles()) names.emplace_back(name.text);
  return names;
}

// Gives the key path or a marker text, so that one comparison checks both the success of the
// lookup and the subkey it chose.
std::string Found(const char* name) {
  ProfileKeyPath keyPath{};
  return FindProfileKey(name, keyPath) ? keyPath.text : "<not found>";
}

// Takes the same two steps as a save: find or create the subkey, then write the name and three
// fixed values. Saving a name that already exists therefore returns its present subkey, which the
// numbering tests rely on.
std::string Saved(const char* name) {
  ProfileKeyPath keyPath{};
  if (!OpenOrCreateProfileKey(name, keyPath)) return "<failed>";
  WriteProfileValues(keyPath.text, name, "4", "COM1", "/data");
  return keyPath.text;
}

// Ends in a backslash, so that kRoot + "0000" equals the full path that the store writes into a
// ProfileKeyPath.
const std::string kRoot = std::string(kProfileRootPath) + "\\";

// The reads and the failed delete come first, because the check that follows them shows that none
// of them creates the store file. Only OpenOrCreateProfileKey may do that.
TEST_F(ProfileStoreTest, WithoutRootKeyNothingIsFoundUntilTheFirstSave) {
  EXPECT_EQ(Listed(), std::vector<std::string>{});
  EXPECT_EQ(Found("Lab A"), "<not found>");
  EXPECT_FALSE(DeleteProfile("Lab A"));
  EXPECT_FALSE(ReadProfileValues("Lab A").name.present);
  EXPECT_FALSE(std::filesystem::exists(storePath_));

  ProfileKeyPath keyPath{};
  ASSERT_TRUE(OpenOrCreateProfileKey("Lab A", keyPath));
  EXPECT_STREQ(keyPath.text, "Software\\Brondel\\Telvorant\\0000");
  // The new subkey holds no values until they are written.
  EXPECT_EQ(RawValue("0000", ""), "<missing>");
  // This is a list with one empty name, not an empty list: a numbered subkey without a default
  // value is listed, with "" as its name.
  EXPECT_EQ(Listed(), std::vector<std::string>{""});

  ASSERT_TRUE(WriteProfileValues(keyPath.text, "Lab A", "4", "COM3", "/home/lab/data"));
  EXPECT_EQ(Found("Lab A"), kRoot + "0000");
  // The explicit length keeps the closing zero, which is part of the stored data: five characters
  // and the zero make 6 bytes.
  EXPECT_EQ(RawValue("0000", ""), std::string("Lab A\0", 6));
  EXPECT_EQ(RawValue("0000", "Channels"), std::string("4\0", 2));
}

// Numbers are four hexadecimal digits. The lowest one without a subkey is taken, whether or not
// the subkeys present hold a profile name.
TEST_F(ProfileStoreTest, NewProfileTakesTheFirstFreeNumber) {
  struct Case {
    const char* label;
    std::vector<std::string> named;    // subkeys with a profile name
    std::vector<std::string> unnamed;  // subkeys without any value
    std::string expected;
  };
  // With 0000 and 0002 taken the gap 0001 is used, and after 0009 comes 000A. A subkey 000a blocks
  // 000A because key names ignore letter case, so 000B follows. 00001, .0000 and 0000x are
  // different names and block nothing.
  const std::vector<Case> cases = {
      {"none yet", {}, {}, "0000"},
      {"three in a row", {"0000", "0001", "0002"}, {}, "0003"},
      {"a gap", {"0000", "0002"}, {}, "0001"},
      {"names merely like numbers", {"00001", ".0000", "0000x"}, {}, "0000"},
      {"upper-case hexadecimal", {"0000", "0001", "0002", "0003", "0004", "0005", "0006", "0007",
                                  "0008", "0009"}, {}, "000A"},
      {"letter case of a taken number", {"0000", "0001", "0002", "0003", "0004", "0005", "0006",
                                         "0007", "0008", "0009", "000a"}, {}, "000B"},
      {"numbered subkey without values", {}, {"0000"}, "0001"},
  };
  int store = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A store file for each case keeps the subkeys of one case from taking numbers in the next.
    SetRegistryStorePath((folder_ + "/case" + std::to_string(++store) + ".reg").c_str());
    for (const std::string& subkey : c.named) SetText(subkey, "", "Profile " + subkey);
    for (const std::string& subkey : c.unnamed) MakeSubkey(subkey);
    EXPECT_EQ(Saved("New"), kRoot + c.expected);
  }
}

// Deleting B frees 0001 while C stays at 0002, so D fills the gap instead of going on to 0003.
// Subkeys are not renumbered after a delete.
TEST_F(ProfileStoreTest, DeletedNumberIsTakenAgainByTheNextNewProfile) {
  EXPECT_EQ(Saved("A"), kRoot + "0000");
  EXPECT_EQ(Saved("B"), kRoot + "0001");
  EXPECT_EQ(Saved("C"), kRoot + "0002");

  EXPECT_TRUE(DeleteProfile("B"));
  EXPECT_EQ(RawValue("0001", "Channels"), "<missing>");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Saved("D"), kRoot + "0001");
  // Saving an existing profile again keeps its subkey.
  EXPECT_EQ(Saved("C"), kRoot + "0002");
}

// The 300-character name is too long to be listed, but its subkey exists and must keep its number.
// Otherwise the new profile would be written over it, which the last check rules out.
TEST_F(ProfileStoreTest, SubkeyWithALargeDefaultValueIsStillTaken) {
  SetText("0000", "", std::string(300, 'n'));
  EXPECT_EQ(Listed(), std::vector<std::string>{});
  EXPECT_EQ(Saved("New"), kRoot + "0001");
  EXPECT_EQ(RawValue("0000", ""), std::string(300, 'n') + '\0');
}

TEST_F(ProfileStoreTest, EmptyNameFailsAndCreatesNothing) {
  ProfileKeyPath keyPath{};
  EXPECT_FALSE(FindProfileKey("", keyPath));
  EXPECT_FALSE(OpenOrCreateProfileKey("", keyPath));
  EXPECT_FALSE(std::filesystem::exists(storePath_));

  // An unnamed subkey is listed as "", so an empty name could match it. The lookup has to refuse
  // the empty name itself, or DeleteProfile("") would remove this subkey.
  MakeSubkey("0000");
  EXPECT_FALSE(FindProfileKey("", keyPath));
  EXPECT_FALSE(DeleteProfile(""));
}

// Letter case and a trailing blank both count in a match. Subkeys whose names begin with a dot are
// passed over by lookup, listing and deletion, even if their default value equals the name sought.
TEST_F(ProfileStoreTest, NamesAreMatchedExactlyAndTheFirstOfEqualNamesWins) {
  SetText("0000", "", "Lab");
  SetText("0001", "", "lab");
  SetText("0002", "", "Lab");
  SetText("0003", "", "Lab ");
  SetText(".0004", "", "Hidden");
  SetText(".", "", "Lab");

  EXPECT_EQ(Found("Lab"), kRoot + "0000");
  EXPECT_EQ(Found("lab"), kRoot + "0001");
  EXPECT_EQ(Found("Lab "), kRoot + "0003");
  EXPECT_EQ(Found("Hidden"), "<not found>");
  EXPECT_EQ(Found("La"), "<not found>");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Lab", "lab", "Lab", "Lab "}));

  // One call removes one profile: 0000 goes, and the equal name in 0002 is found from then on. The
  // subkey named by a single dot also holds "Lab" and must survive.
  EXPECT_TRUE(DeleteProfile("Lab"));
  EXPECT_EQ(Found("Lab"), kRoot + "0002");
  EXPECT_EQ(RawValue(".", ""), std::string("Lab\0", 4));
}

// The store knows no renaming. Saving under another name is a lookup that fails, so a new subkey
// is created and the old profile remains in the list.
TEST_F(ProfileStoreTest, RenamedProfileGetsANewSubkeyAndTheOldOneStays) {
  EXPECT_EQ(Saved("Old"), kRoot + "0000");
  EXPECT_EQ(Saved("New"), kRoot + "0001");
  EXPECT_EQ(Found("Old"), kRoot + "0000");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Old", "New"}));
}

// Listing and lookup have different limits: at 80 characters a name drops out of the list, yet it
// can still be found, read and saved again under its exact name up to 255 characters.
TEST_F(ProfileStoreTest, LongNamesAreStoredButListedOnlyUpTo79Characters) {
  const std::string listed(79, 'a');
  const std::string unlisted(80, 'b');
  const std::string longest(255, 'c');
  EXPECT_EQ(Saved(listed.c_str()), kRoot + "0000");
  EXPECT_EQ(Saved(unlisted.c_str()), kRoot + "0001");
  EXPECT_EQ(Saved(longest.c_str()), kRoot + "0002");

  EXPECT_EQ(Listed(), std::vector<std::string>{listed});
  EXPECT_EQ(Found(unlisted.c_str()), kRoot + "0001");
  EXPECT_EQ(Found(longest.c_str()), kRoot + "0002");
  EXPECT_EQ(ReadProfileValues(unlisted.c_str()).name.text, unlisted);
}

TEST_F(ProfileStoreTest, NamesBeyond255CharactersMatchOnTheirFirst255) {
  // The name has 259 characters. The second save must find the first one's subkey although the
  // whole name cannot be matched, and a name that differs only from character 256 on finds it too.
  const std::string name = std::string(255, 'x') + "tail";
  EXPECT_EQ(Saved(name.c_str()), kRoot + "0000");
  EXPECT_EQ(Saved(name.c_str()), kRoot + "0000");
  EXPECT_EQ(Found((std::string(255, 'x') + "other").c_str()), kRoot + "0000");
}

TEST_F(ProfileStoreTest, SubkeyNameOf80CharactersEndsTheEnumeration) {
  SetText("0000", "", "First");
  // The subkey name is 4 + 76 = 80 characters long and sorts between 0000 and 0002. The
  // enumeration stops there instead of skipping it, so "After" is out of reach for listing and
  // lookup alike.
  SetText("0001" + std::string(76, 'x'), "", "Long");
  SetText("0002", "", "After");
  EXPECT_EQ(Listed(), std::vector<std::string>{"First"});
  EXPECT_EQ(Found("After"), "<not found>");
}

TEST_F(ProfileStoreTest, EditorTextsAreReadUpToTheirFirstZeroOrAbsent) {
  SetText("0000", "", "Lab A");
  // Only the bytes before the first zero count, so these six bytes read as "4". The type is binary
  // on purpose: the editor's texts are taken whatever type the value has.
  SetRaw("0000", "Channels", REG_BINARY, std::string("4\0junk", 6));
  // A data folder has the room of a data file's path, 4095 characters.
  SetText("0000", "DataPath", std::string(4096, 'd'));

  const ProfileValues values = ReadProfileValues("Lab A");
  EXPECT_TRUE(values.name.present);
  EXPECT_STREQ(values.name.text, "Lab A");
  EXPECT_TRUE(values.channels.present);
  EXPECT_STREQ(values.channels.text, "4");
  EXPECT_FALSE(values.port.present);
  EXPECT_STREQ(values.port.text, "");
  EXPECT_FALSE(values.dataPath.present);

  // Without a closing zero all 280 bytes are the text. The editor's port text is thus longer than
  // the 254 characters ProfileSettings takes.
  SetRaw("0000", "Port", REG_BINARY, std::string(280, 'p'));
  EXPECT_EQ(ReadProfileValues("Lab A").port.text, std::string(280, 'p'));
  EXPECT_FALSE(ReadProfileValues("Lab B").name.present);
}

// WriteProfileValues opens a key but does not create one, so OpenOrCreateProfileKey has to come
// before it.
TEST_F(ProfileStoreTest, WriteFailsWithoutTheKeyAndWritesNothing) {
  EXPECT_FALSE(WriteProfileValues((kRoot + "0000").c_str(), "Lab", "4", "COM1", "/data"));
  EXPECT_FALSE(std::filesystem::exists(storePath_));
}

// ProfileSettings from a profile whose values are given as raw bytes.
class ProfileSettingsTest : public SettingsStoreTest {
 protected:
  // Fills the global ProfileSettings from subkey 0000, which the caller must have made. A failed
  // ASSERT leaves only this function, so the calling test goes on with the settings of the read
  // before.
  void Read() {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, KeyPathOf("0000").c_str(), &key), ERROR_SUCCESS);
    ReadProfileSettings(key);
    RegCloseKey(key);
  }
};

TEST_F(ProfileSettingsTest, ChannelCountFollowsTheIntegerRule) {
  struct Case {
    std::string bytes;  // "Channels" data; empty: no value
    int16_t expected;
  };
  // Texts that are no integer, or lie outside 1 to 10, give 10. Blanks and a sign may lead but not
  // trail; $, & and % mark hexadecimal, octal and binary, so "%101" is 5 and "%102" fails. The
  // last byte is dropped as the closing zero: "4" alone becomes empty and "4x" becomes 4. Data may
  // have 255 bytes: 253 blanks, "3" and the zero still give 3, one blank more gives 10.
  const std::vector<Case> cases = {
      {"", 10},
      {std::string("0\0", 2), 10},
      {std::string("11\0", 3), 10},
      {std::string("-3\0", 3), 10},
      {std::string("four\0", 5), 10},
      {std::string("\0", 1), 10},
      {std::string(" 7\0", 3), 7},
      {std::string("7 \0", 3), 10},
      {std::string(" \t+7\0", 5), 7},
      {std::string("+ 7\0", 4), 10},
      {std::string("$A\0", 3), 10},
      {std::string("$a\0", 3), 10},
      {std::string("$9\0", 3), 9},
      {std::string("&7\0", 3), 7},
      {std::string("&8\0", 3), 10},
      {std::string("%101\0", 5), 5},
      {std::string("%102\0", 5), 10},
      {std::string("+$\0", 3), 10},
      {std::string("0008\0", 5), 8},
      {std::string("1\0", 2), 1},
      {std::string("10\0", 3), 10},
      {std::string("4", 1), 10},
      {std::string("4x", 2), 4},
      {std::string("4\0" "5\0", 4), 10},
      {std::string(254, ' ') + '\0', 10},
      {std::string(253, ' ') + "3" + '\0', 3},
      {std::string(254, ' ') + "3" + '\0', 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Data without a closing zero is tried only on the layer's own store file.
    if (!kStoreIsAFile && !c.bytes.empty() && c.bytes.back() != '\0') continue;
    // The key is made anew for each row, so that the row without a value does not read the one
    // before it.
    RegDeleteKeyA(HKEY_CURRENT_USER, KeyPathOf("0000").c_str());
    MakeSubkey("0000");
    if (!c.bytes.empty()) SetRaw("0000", "Channels", REG_SZ, c.bytes);
    Read();
    EXPECT_EQ(ProfileSettings.channelCount, c.expected);
  }
}

TEST_F(ProfileSettingsTest, IntegerTextsFitThirtyTwoSignedBits) {
  struct Case {
    const char* text;
    bool valid;
    int32_t value;
  };
  // Values beyond the range are refused, not wrapped: $FFFFFFFF is 4294967295 and fails instead of
  // becoming -1. The sign comes before the base mark, so "-$10" is -16.
  const std::vector<Case> cases = {
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-$10", true, -16},
      {"$7FFFFFFF", true, 2147483647},
      {"$FFFFFFFF", false, 0},
      {"99999999999999999999", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1e2", false, 0},
      {"\t\t-0", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t value = 12345;
    // The number is compared only after success; what a failed call leaves in it is not fixed
    // here.
    EXPECT_EQ(ParseIntegerText(c.text, std::strlen(c.text), value), c.valid);
    if (c.valid) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST_F(ProfileSettingsTest, PortAndDataPathAreReadWithinTheirCapacities) {
  struct Case {
    const char* label;
    std::string port;      // data; empty: no value
    std::string dataPath;  // data; empty: no value
    std::string expectedPort;
    std::string expectedPath;
  };
  // The port holds 254 characters and the path 4095, each plus a zero; longer terminated data
  // gives an empty text. Without a zero the two differ: the port loses its last character, "COM3"
  // becoming "COM", while "/data" stays whole and 4096 bytes are cut to 4095.
  const std::vector<Case> cases = {
      {"missing", "", "", "", ""},
      {"plain", std::string("COM3\0", 5), std::string("/data\0", 6), "COM3", "/data"},
      {"longest", std::string(254, 'p') + '\0', std::string(4095, 'd') + '\0',
       std::string(254, 'p'), std::string(4095, 'd')},
      {"too long", std::string(255, 'p') + '\0', std::string(4096, 'd') + '\0', "", ""},
      {"without zero", "COM3", "/data", "COM", "/data"},
      {"path filling its capacity", "", std::string(4096, 'd'), "", std::string(4095, 'd')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Old contents make the difference visible between a text that was cleared and one that was
    // left alone when the value is missing or too long.
    std::strcpy(ProfileSettings.portText, "before");
    std::strcpy(ProfileSettings.dataPath, "before");
    RegDeleteKeyA(HKEY_CURRENT_USER, KeyPathOf("0000").c_str());
    MakeSubkey("0000");
    if (!c.port.empty()) SetRaw("0000", "Port", REG_BINARY, c.port);
    if (!c.dataPath.empty()) SetRaw("0000", "DataPath", REG_BINARY, c.dataPath);
    Read();
    EXPECT_EQ(ProfileSettings.portText, c.expectedPort);
    EXPECT_EQ(ProfileSettings.dataPath, c.expectedPath);
  }
}

}  // namespace
