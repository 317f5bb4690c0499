// Fonts, icons and cursors as the start-up creates them.
#include <cstring>
#include <string>

#include "platform/window/renderer.h"
#include "tests/platform/window_test_fixture.h"

namespace {

using WindowResourcesTest = WindowTest;

TEST_F(WindowResourcesTest, BoldFontFromTheDefaultGuiFont) {
  const HGDIOBJ normal = GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), normal) << "a stock object is one object";
  LOGFONTA description{};
  // GetObjectA returns the number of bytes written. The structure has five 4-byte numbers, eight
  // single-byte fields and a 32-byte face name: 20 + 8 + 32 = 60.
  EXPECT_EQ(GetObjectA(normal, sizeof description, &description), 60);
  EXPECT_EQ(description.lfWeight, FW_NORMAL);
  // Only the weight changes before the new font is made, so height and face name must come back as
  // the stock font had them.
  description.lfWeight = FW_BOLD;
  const HFONT bold = CreateFontIndirectA(&description);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(static_cast<HGDIOBJ>(bold), normal);
  LOGFONTA readBack{};
  GetObjectA(bold, sizeof readBack, &readBack);
  EXPECT_EQ(readBack.lfWeight, FW_BOLD);
  EXPECT_EQ(readBack.lfHeight, description.lfHeight);
  EXPECT_STREQ(readBack.lfFaceName, description.lfFaceName);
  EXPECT_EQ(GetObjectA(nullptr, sizeof readBack, &readBack), 0);
}

TEST_F(WindowResourcesTest, IconsRegisteredByNumberLoad) {
  // The pixels are rows of ARGB values with alpha in the top byte, so the third is fully
  // transparent. They must come back unchanged.
  const DWORD pixels[4] = {0xFFFFFF00, 0xFF000000, 0, 0xFFFF0000};
  ASSERT_TRUE(RegisterIconResource(2001, 2, 2, pixels));
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  const HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(2001));
  ASSERT_NE(icon, nullptr);
  // Loading the same number again must give the same handle, while 2005, which this test did not
  // register, gives null.
  EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(2001)), icon);
  EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(2005)), nullptr);
  IconPicture picture{};
  ASSERT_TRUE(GetIconPicture(icon, &picture));
  EXPECT_EQ(picture.width, 2);
  EXPECT_EQ(std::memcmp(picture.argb, pixels, sizeof pixels), 0);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
}

TEST_F(WindowResourcesTest, CreateIconReadsMasksMostSignificantBitLeftmost) {
  // The play symbol: AND rows BF 8F 83 80 80 83 8F BF, each padded with a zero byte.
  const BYTE rows[8] = {0xBF, 0x8F, 0x83, 0x80, 0x80, 0x83, 0x8F, 0xBF};
  // Mask rows are padded to 16 bits, so eight pixels take two bytes and eight rows take 16.
  // Without the padding byte, every second row would be read from the wrong place.
  BYTE andMask[16];
  for (int row = 0; row < 8; ++row) {
    andMask[2 * row] = rows[row];
    andMask[2 * row + 1] = 0;
  }
  // With the XOR mask all zero, a clear AND bit gives opaque black and a set one leaves the pixel
  // transparent. The first row, 0xBF, is 10111111 in binary, so its one black pixel is in the
  // second column.
  const BYTE xorMask[16] = {};
  const HICON icon = CreateIcon(GetModuleHandleA(nullptr), 8, 8, 1, 1, andMask, xorMask);
  ASSERT_NE(icon, nullptr);
  IconPicture picture{};
  ASSERT_TRUE(GetIconPicture(icon, &picture));
  std::string art;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      art += picture.argb[y * 8 + x] == 0xFF000000 ? '#' : '.';
    }
    art += '\n';
  }
  EXPECT_EQ(art,
            ".#......\n"
            ".###....\n"
            ".#####..\n"
            ".#######\n"
            ".#######\n"
            ".#####..\n"
            ".###....\n"
            ".#......\n")
      << "a right-pointing triangle, its flat side in the second column";
  EXPECT_EQ(CreateIcon(nullptr, 8, 8, 1, 4, andMask, xorMask), nullptr) << "monochrome only";
}

TEST_F(WindowResourcesTest, StandardArrowCursor) {
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // The arrow is a predefined cursor and is found with a null instance. A number looked up in the
  // program's own module has to exist there, and 1 does not.
  EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1)), nullptr);
}

}  // namespace
