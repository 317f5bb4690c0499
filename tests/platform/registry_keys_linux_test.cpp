// Keys: opening and creating by path, enumeration order and letter case,
// deletion, and what handles and bad arguments give.
#include "tests/platform/registry_fixture.h"

namespace {

using RegistryKeysTest = RegistryTest;

// Seven creations give six keys, because ALPHA opens the existing Alpha and the first spelling
// stays. The place of _x pins how case is folded: an underscore is 0x5F, after Z (0x5A) but before
// a (0x61), so it comes last only when names compare as upper case.
TEST_F(RegistryKeysTest, SubkeysEnumerateInCaseInsensitiveOrderKeepingTheirCase) {
  HKEY root = CreateKey("Root");
  for (const char* name : {"beta", "Alpha", "_x", "gamma", "Zed", "0001", "ALPHA"}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(root, name, &key), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  const std::vector<std::string> expected = {"0001", "Alpha", "beta", "gamma", "Zed", "_x"};
  EXPECT_EQ(SubkeyNames(root), expected);
  // The handle opened before Reload must still work after it, and the second listing then comes
  // from the file, so order and spelling have to survive a save.
  Reload();
  EXPECT_EQ(SubkeyNames(root), expected);

  char name[6];
  // The capacity counts the closing zero: Alpha has five letters, so 5 is one short and 6 is
  // exactly enough.
  EXPECT_EQ(RegEnumKeyA(root, 1, name, 5), ERROR_MORE_DATA);
  EXPECT_EQ(RegEnumKeyA(root, 1, name, 6), ERROR_SUCCESS);
  EXPECT_STREQ(name, "Alpha");
  EXPECT_EQ(RegEnumKeyA(root, 6, name, sizeof name), ERROR_NO_MORE_ITEMS);
  RegCloseKey(root);
}

TEST_F(RegistryKeysTest, OpenFindsAnyLetterCaseAndCreateMakesTheWholePath) {
  HKEY created = CreateKey("Software\\Brondel\\Telvorant");
  RegCloseKey(created);

  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "SOFTWARE\\brondel\\TELVORANT", &opened),
            ERROR_SUCCESS);
  EXPECT_NE(opened, nullptr);
  RegCloseKey(opened);

  // Starting from a handle that is not null shows that a failed open clears the output.
  HKEY missing = HKEY_CURRENT_USER;
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Other", &missing), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(missing, nullptr);

  HKEY software = nullptr;
  ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &software), ERROR_SUCCESS);
  // The failed open of Software\Other must not have created it, and the open in other letter case
  // must not have added or respelled a key.
  EXPECT_EQ(SubkeyNames(software), std::vector<std::string>{"Brondel"});
  RegCloseKey(software);
}

TEST_F(RegistryKeysTest, DeletingRemovesAKeyWithItsValuesButNotOneWithSubkeys) {
  HKEY profile = CreateKey("Store\\0000");
  RegSetValueExA(profile, "Channels", 0, REG_SZ, Bytes(std::string("4\0", 2)).data(), 2);
  HKEY parent = CreateKey("Store\\Parent\\Child");
  RegCloseKey(parent);

  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Store\\0000"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Store\\Parent"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Store\\0000"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);

  Reload();
  HKEY store = CreateKey("Store");
  EXPECT_EQ(SubkeyNames(store), std::vector<std::string>{"Parent"});
  RegCloseKey(store);

  // The handle still open on the deleted key reports it deleted.
  EXPECT_EQ(QueryValue(profile, "Channels").status, ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(profile, "Port", 0, REG_SZ, nullptr, 0), ERROR_KEY_DELETED);
  char name[8];
  EXPECT_EQ(RegEnumKeyA(profile, 0, name, sizeof name), ERROR_KEY_DELETED);
  // Deleting the key does not end the handle, which still closes with success; a handle that was
  // closed before gives ERROR_INVALID_HANDLE instead.
  EXPECT_EQ(RegCloseKey(profile), ERROR_SUCCESS);
}

TEST_F(RegistryKeysTest, HandlesAreCountedAndEndOnce) {
  const int before = OpenRegistryKeyCount();
  HKEY key = CreateKey("Software");
  HKEY same = nullptr;
  // A null path opens the same key again under a handle of its own, so two more are now counted
  // and closing one leaves the other open.
  ASSERT_EQ(RegOpenKeyA(key, nullptr, &same), ERROR_SUCCESS);
  EXPECT_NE(same, key);
  EXPECT_EQ(OpenRegistryKeyCount(), before + 2);

  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(same), ERROR_SUCCESS);
  // Closing the predefined root succeeds but is not counted; otherwise the total below would be
  // one less than before.
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
  EXPECT_EQ(OpenRegistryKeyCount(), before);

  // A closed handle is refused by every operation.
  HKEY result = nullptr;
  DWORD size = 0;
  LONG textSize = 0;
  char name[8];
  EXPECT_EQ(RegOpenKeyA(key, "x", &result), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCreateKeyA(key, "x", &result), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegEnumKeyA(key, 0, name, sizeof name), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueA(key, nullptr, nullptr, &textSize), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegDeleteKeyA(key, "x"), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryKeysTest, PathsWithAnEmptyNameAreRefusedAndCreateNothing) {
  for (const char* path : {"\\Software", "Software\\\\Brondel", "Software\\"}) {
    SCOPED_TRACE(path);
    HKEY key = nullptr;
    // The whole path has to be checked before the first part is created: with the doubled
    // backslash, Software is a valid name and would otherwise be left behind.
    EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, path, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, path, &key), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
  }
  EXPECT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, "Software", nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{});
  // A refused call must not save either, so the store file has not come into being.
  EXPECT_FALSE(std::filesystem::exists(storePath_));
}

// The registry's depth limit, counted from HKEY_CURRENT_USER also through a
// handle below it: a store at the limit reads back, a deeper key is refused.
TEST_F(RegistryKeysTest, KeysGoDownTo512LevelsAndNoFurther) {
  std::string path = "k";
  // The first k is level 1 and the loop adds 510 more, so parent is at level 511, last at 512 and
  // more would be at 513.
  for (int level = 2; level <= 511; ++level) path += "\\k";
  HKEY parent = CreateKey(path.c_str());
  HKEY deepest = nullptr;
  EXPECT_EQ(RegCreateKeyA(parent, "last", &deepest), ERROR_SUCCESS);
  RegCloseKey(deepest);
  HKEY tooDeep = nullptr;
  EXPECT_EQ(RegCreateKeyA(parent, "last\\more", &tooDeep), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(tooDeep, nullptr);
  RegCloseKey(parent);

  Reload();
  HKEY opened = nullptr;
  EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, (path + "\\last").c_str(), &opened), ERROR_SUCCESS);
  RegCloseKey(opened);
  EXPECT_EQ(FileText(storePath_).find("more"), std::string::npos);
}

}  // namespace
