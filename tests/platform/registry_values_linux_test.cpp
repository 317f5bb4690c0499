// Values keep their exact bytes and type, in memory and through the file, and
// the queries follow the capacity rules.
#include <cstring>

#include "tests/platform/registry_fixture.h"

namespace {

struct ValueShape {
  const char* label;
  std::string name;
  DWORD type;
  std::vector<BYTE> data;
};

std::vector<BYTE> AllBytes() {
  std::vector<BYTE> bytes;
  // The counter is an int because a BYTE would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<BYTE>(b));
  return bytes;
}

const std::vector<ValueShape>& Shapes() {
  // Names are distinct even without letter case, so no shape overwrites another. Texts with zeros
  // inside pass their length, since a plain literal would end at the first zero. The empty name
  // and @ have to stay apart although the file format writes the default value as @. The dword
  // bytes are 0x12345678 with the low byte first.
  static const std::vector<ValueShape> shapes = {
      {"default value", "", REG_SZ, Bytes(std::string("Lab A\0", 6))},
      {"value named @", "@", REG_SZ, Bytes(std::string("at\0", 3))},
      {"empty text", "Empty", REG_SZ, {}},
      {"empty binary", "EmptyBinary", REG_BINARY, {}},
      {"just a zero", "Zero", REG_SZ, {0}},
      {"text without terminator", "NoZero", REG_SZ, Bytes("abc")},
      {"embedded zero", "Embedded", REG_SZ, Bytes(std::string("a\0b\0", 4))},
      {"two terminators", "TwoZeros", REG_SZ, Bytes(std::string("ab\0\0", 4))},
      {"bytes from 0x80", "High", REG_SZ, Bytes(std::string("Lab\xE9\xFF\x80\0", 7))},
      {"quotes and backslashes", "Quoted", REG_SZ,
       Bytes(std::string("say \"hi\" C:\\dir\\\0", 18))},
      {"line breaks in data", "Lines", REG_SZ, Bytes(std::string("one\r\ntwo\n\0", 10))},
      {"line break in name", "line\nbreak\r", REG_SZ, Bytes(std::string("x\0", 2))},
      {"quotes, brackets, backslash in name", "\"]\\[x=y\\", REG_SZ, Bytes(std::string("q\0", 2))},
      {"bytes from 0x80 in name", "\xC3\xA9t\xE9\x7F", REG_BINARY, {1, 2}},
      {"every byte", "Binary", REG_BINARY, AllBytes()},
      {"dword", "Number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {"multi text", "Multi", REG_MULTI_SZ, Bytes(std::string("a\0b\0\0", 5))},
      {"unusual type", "Odd", 0x12345, {9}},
  };
  return shapes;
}

// Called before and after Reload with the same expectations, so memory and file are held to one
// standard. QueryValue asks for the size first and then reads that many bytes, so a wrong length
// shows up as well as wrong bytes.
void ExpectShapes(HKEY key) {
  for (const ValueShape& shape : Shapes()) {
    SCOPED_TRACE(shape.label);
    const ReadValue value = QueryValue(key, shape.name.c_str());
    EXPECT_EQ(value.status, ERROR_SUCCESS);
    EXPECT_EQ(value.type, shape.type);
    EXPECT_EQ(value.data, shape.data);
  }
}

class RegistryValuesTest : public RegistryTest {
 protected:
  void SetUp() override {
    // The base has to set the store path first; CreateKey before that would not go to this test's
    // folder.
    RegistryTest::SetUp();
    key_ = CreateKey("Software\\Values");
  }
  void TearDown() override {
    // The handle is closed while the store path still points to this test's file; the base then
    // resets the path and removes the folder.
    RegCloseKey(key_);
    RegistryTest::TearDown();
  }
  HKEY key_ = nullptr;
};

TEST_F(RegistryValuesTest, EveryValueShapeReadsBackByteForByte) {
  for (const ValueShape& shape : Shapes()) {
    ASSERT_EQ(RegSetValueExA(key_, shape.name.c_str(), 0, shape.type, shape.data.data(),
                             static_cast<DWORD>(shape.data.size())),
              ERROR_SUCCESS)
        << shape.label;
  }
  ExpectShapes(key_);

  Reload();
  ExpectShapes(key_);
  // No name or text made a key of its own.
  EXPECT_EQ(SubkeyNames(HKEY_CURRENT_USER), std::vector<std::string>{"Software"});
  HKEY software = CreateKey("Software");
  EXPECT_EQ(SubkeyNames(software), std::vector<std::string>{"Values"});
  RegCloseKey(software);
}

TEST_F(RegistryValuesTest, ValueNamesIgnoreLetterCaseAndKeepTheirs) {
  const std::vector<BYTE> four = Bytes(std::string("4\0", 2));
  const std::vector<BYTE> eight = Bytes(std::string("8\0", 2));
  RegSetValueExA(key_, "Channels", 0, REG_SZ, four.data(), 2);
  // The second set finds the same value: it replaces the data, 4 by 8, while the spelling Channels
  // from the first set stays, also in the file.
  RegSetValueExA(key_, "CHANNELS", 0, REG_SZ, eight.data(), 2);

  EXPECT_EQ(QueryValue(key_, "channels").data, eight);
  Reload();
  EXPECT_EQ(QueryValue(key_, "Channels").data, eight);
  EXPECT_NE(FileText(storePath_).find("\"Channels\"=\"8\""), std::string::npos);
}

TEST_F(RegistryValuesTest, DeletedValueIsGoneFromTheFileAndOthersStay) {
  const std::vector<BYTE> four = Bytes(std::string("4\0", 2));
  RegSetValueExA(key_, "Channels", 0, REG_SZ, four.data(), 2);
  RegSetValueExA(key_, "RunState1", 0, REG_SZ, four.data(), 2);
  EXPECT_EQ(RegDeleteValueA(key_, "runstate1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueA(key_, "RunState1"), ERROR_FILE_NOT_FOUND);
  Reload();
  EXPECT_EQ(QueryValue(key_, "RunState1").status, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QueryValue(key_, "Channels").data, four);
  EXPECT_EQ(FileText(storePath_).find("RunState1"), std::string::npos);
}

TEST_F(RegistryValuesTest, DataThatDoNotFitAreNotCopiedAndGiveTheSizeNeeded) {
  const std::vector<BYTE> data = Bytes(std::string("12345\0", 6));
  RegSetValueExA(key_, "Value", 0, REG_SZ, data.data(), 6);

  BYTE buffer[8];
  // The fill shows whether a refused read has touched the buffer: with room for 5 of 6 bytes
  // nothing is to be copied, yet size and type are filled in.
  std::memset(buffer, 0xAA, sizeof buffer);
  DWORD type = REG_NONE;
  DWORD size = 5;
  EXPECT_EQ(RegQueryValueExA(key_, "Value", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(buffer[0], 0xAA);

  size = 6;
  EXPECT_EQ(RegQueryValueExA(key_, "Value", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::memcmp(buffer, data.data(), 6), 0);

  size = 0;
  EXPECT_EQ(RegQueryValueExA(key_, "Value", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(RegQueryValueExA(key_, "Missing", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(key_, "Value", nullptr, nullptr, buffer, nullptr),
            ERROR_INVALID_PARAMETER);
  DWORD reserved = 0;
  EXPECT_EQ(RegQueryValueExA(key_, "Value", &reserved, nullptr, nullptr, &size),
            ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryValuesTest, DefaultTextFollowsTheCapacityRuleAndEndsInAZero) {
  HKEY profile = CreateKey("Software\\Values\\0000");
  // Three bytes without a closing zero and not even of a text type; RegQueryValueA adds the zero,
  // so the text needs 4 bytes, and a capacity of 3 fails though the stored data would fit.
  RegSetValueExA(profile, "", 0, REG_BINARY, Bytes("Lab").data(), 3);
  RegCloseKey(profile);

  char text[8];
  std::memset(text, 'x', sizeof text);
  LONG size = 3;
  EXPECT_EQ(RegQueryValueA(key_, "0000", text, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(text[0], 'x');

  size = 4;
  EXPECT_EQ(RegQueryValueA(key_, "0000", text, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(text, "Lab");

  size = 0;
  EXPECT_EQ(RegQueryValueA(key_, "0000", nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4);
}

TEST_F(RegistryValuesTest, SubkeyWithoutDefaultGivesEmptyTextAndMissingSubkeyFails) {
  HKEY empty = CreateKey("Software\\Values\\0001");
  RegCloseKey(empty);

  // The old content shows that the call really writes an empty text; its size of 1 is the closing
  // zero.
  char text[80] = "untouched";
  LONG size = sizeof text;
  EXPECT_EQ(RegQueryValueA(key_, "0001", text, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 1);
  EXPECT_STREQ(text, "");
  // The value itself does not exist.
  HKEY reopened = nullptr;
  ASSERT_EQ(RegOpenKeyA(key_, "0001", &reopened), ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(reopened, "").status, ERROR_FILE_NOT_FOUND);
  RegCloseKey(reopened);

  std::strcpy(text, "untouched");
  size = sizeof text;
  EXPECT_EQ(RegQueryValueA(key_, "0002", text, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(RegQueryValueA(key_, "0002", nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValuesTest, ValueWithoutDataPointerNeedsNoData) {
  EXPECT_EQ(RegSetValueExA(key_, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  EXPECT_EQ(QueryValue(key_, "Empty").data, std::vector<BYTE>{});
  // A size without data is refused and leaves no value behind, as the lookup after it shows.
  EXPECT_EQ(RegSetValueExA(key_, "Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(QueryValue(key_, "Bad").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryValuesTest, ValuesEnumerateInTheOrderFirstSetUnderTheCapacityRule) {
  const BYTE data[] = {1, 2, 3};
  RegSetValueExA(key_, "Second", 0, REG_BINARY, data, sizeof data);
  RegSetValueExA(key_, "", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2);
  // This replaces the first value, so it stays at index 0 under the name Second with the new type;
  // three bytes are accepted for a REG_DWORD. The empty name keeps index 1 and there is no index
  // 2.
  RegSetValueExA(key_, "second", 0, REG_DWORD, data, 3);

  // Capacities count the closing zero of the name: Second has six letters and needs 7, the empty
  // name needs 1. A name of ? means that the buffer must be left as it was.
  struct Case {
    DWORD index;
    DWORD nameCapacity;
    DWORD dataCapacity;
    LSTATUS status;
    const char* name;
    DWORD size;
  };
  const Case cases[] = {
      {0, 7, 3, ERROR_SUCCESS, "Second", 3},
      {0, 6, 3, ERROR_MORE_DATA, "?", 3},
      {0, 7, 2, ERROR_MORE_DATA, "?", 3},
      {1, 1, 2, ERROR_SUCCESS, "", 2},
      {2, 7, 3, ERROR_NO_MORE_ITEMS, "?", 3},
  };
  for (const Case& c : cases) {
    // Gives the rows distinct numbers in a failure trace: index 1 with capacities 1 and 2 gives
    // 112.
    SCOPED_TRACE(c.index * 100 + c.nameCapacity * 10 + c.dataCapacity);
    char name[8] = "?";
    DWORD nameLength = c.nameCapacity;
    DWORD type = 99;
    BYTE read[4] = {};
    DWORD size = c.dataCapacity;
    EXPECT_EQ(RegEnumValueA(key_, c.index, name, &nameLength, nullptr, &type, read, &size),
              c.status);
    EXPECT_STREQ(name, c.name);
    if (c.status != ERROR_NO_MORE_ITEMS) {
      EXPECT_EQ(size, c.size);
    }
    if (c.status == ERROR_SUCCESS) {
      EXPECT_EQ(nameLength, std::strlen(c.name));
    }
  }
  DWORD type = 0;
  char name[8];
  DWORD nameLength = sizeof name;
  // Data and size may both be null when just the name and type are wanted.
  ASSERT_EQ(RegEnumValueA(key_, 0, name, &nameLength, nullptr, &type, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD) << "a later set keeps the value's place and first name";
}

TEST_F(RegistryValuesTest, BatchWritesItsChangesOnceAtItsEnd) {
  const std::string before = FileText(storePath_);
  BeginRegistryBatch();
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_EQ(RegSetValueExA(key_, name, 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
  }
  // Reads see the change before the file does; the file keeps its text until EndRegistryBatch.
  EXPECT_EQ(QueryValue(key_, "b").status, ERROR_SUCCESS);
  EXPECT_EQ(FileText(storePath_), before);
  EXPECT_EQ(EndRegistryBatch(), ERROR_SUCCESS);
  // After Reload, c has to come from the file, so the end of the batch must have saved it.
  Reload();
  EXPECT_EQ(QueryValue(key_, "c").status, ERROR_SUCCESS);
}

}  // namespace
