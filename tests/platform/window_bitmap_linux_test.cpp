// Bitmaps made from 32-bit pixels and shown by SS_BITMAP statics.
#include <cstring>

#include "platform/window/renderer.h"
#include "tests/platform/window_test_fixture.h"

namespace {

using WindowBitmapTest = WindowTest;

// The array is read as two rows of three pixels, so index 5 is the last pixel of the second row.
TEST_F(WindowBitmapTest, CreateBitmapCopiesThirtyTwoBitRowsFromTheTop) {
  DWORD pixels[6] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFFFF, 0x00000000, 0x00123456};
  const HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, pixels);
  ASSERT_NE(bitmap, nullptr);
  // Changed after the bitmap is made: a bitmap that only kept the pointer would now show 0 in its
  // first pixel.
  pixels[0] = 0;
  BitmapPicture picture{};
  ASSERT_TRUE(GetBitmapPicture(bitmap, &picture));
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.rgb[0], 0x00FF0000u) << "the pixels are copied";
  EXPECT_EQ(picture.rgb[5], 0x00123456u);

  // Without pixels the bitmap is still made, and its colours read as black. The mask leaves the
  // top byte of the pixel open.
  const HBITMAP black = CreateBitmap(2, 1, 1, 32, nullptr);
  ASSERT_TRUE(GetBitmapPicture(black, &picture));
  EXPECT_EQ(picture.rgb[0] & 0x00FFFFFF, 0u);

  // Each of these calls has one bad argument: 24 bits per pixel, then two planes, then a width of
  // 0.
  EXPECT_EQ(CreateBitmap(2, 2, 1, 24, pixels), nullptr) << "32 bits per pixel only";
  EXPECT_EQ(CreateBitmap(2, 2, 2, 32, pixels), nullptr);
  EXPECT_EQ(CreateBitmap(0, 2, 1, 32, pixels), nullptr);

  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(GetBitmapPicture(bitmap, &picture)) << "a deleted bitmap is gone";
  EXPECT_FALSE(DeleteObject(bitmap));
  // A font is a valid GDI object but no bitmap, so the lookup has to check the kind of handle too.
  EXPECT_FALSE(
      GetBitmapPicture(reinterpret_cast<HBITMAP>(GetStockObject(DEFAULT_GUI_FONT)), &picture));
}

TEST_F(WindowBitmapTest, StaticShowsTheBitmapItWasGivenAndHandsBackThePrevious) {
  const HWND window = OpenWindow();
  const HWND picture = AddControl(window, WC_STATICA, "", 10, SS_BITMAP, 0, 0, 40, 30);
  const DWORD red[1] = {0x00FF0000};
  const HBITMAP first = CreateBitmap(1, 1, 1, 32, red);
  const HBITMAP second = CreateBitmap(1, 1, 1, 32, nullptr);
  const HICON icon = LoadIconA(nullptr, IDI_APPLICATION);

  // STM_SETIMAGE answers with the image it replaces, and the first call has none to hand back.
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(first)), 0);
  EXPECT_EQ(ControlBitmap(picture), first);
  EXPECT_EQ(SendMessageA(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(second)),
            reinterpret_cast<LRESULT>(first));
  EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_BITMAP, 0),
            reinterpret_cast<LRESULT>(second));
  // Whoever sets a new bitmap has to delete the one handed back. The second bitmap is still shown
  // here and stays undeleted.
  EXPECT_TRUE(DeleteObject(first)) << "the static does not own the bitmap it gave back";

  SendMessageA(picture, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  EXPECT_EQ(ControlImage(picture), icon);
  EXPECT_EQ(ControlBitmap(picture), second) << "icon and bitmap are kept apart";
  EXPECT_EQ(SendMessageA(picture, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
}

}  // namespace
