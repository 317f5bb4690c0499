/*
 * Opens windows of the program's class under the headless window layer and checks the record each
 * one carries, the quit message its destruction posts, and the icons and fonts the start-up
 * shares. The fixture's set-up registers the class and fills the shared icon and font variables
 * before a test body runs. A test passes a template through CreateWindowExA, the class hands
 * messages to ScriptedHandler, and that handler leaves what it saw in the global script for the
 * test to read. Control also flows the other way: the quit codes put into script before a window
 * opens or closes decide what the handler writes into its record.
 */
#include "ui/window_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/window/renderer.h"
#include "program_windows_fixture.h"
#include "ui/shared_resources.h"

namespace {

using program_windows::ProgramWindowsTest;

// What the test handler saw and does: the record it got during WM_CREATE, and
// the quit codes it sets while handling WM_CREATE and WM_DESTROY.
struct HandlerScript {
  int16_t quitCodeAtCreate = 1;
  int16_t quitCodeAtDestroy = 1;
  WindowRecord* recordAtCreate = nullptr;
  WindowRecord seenAtCreate{};
  bool recordNullBeforeCreate = true;
};
HandlerScript script;

// Touches the record for WM_CREATE and WM_DESTROY alone, so it relies on the record being attached
// by the first and still alive during the second. Other messages go straight to the default
// handling.
LRESULT ScriptedHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = GetWindowRecord(window, message, wParam, lParam);
  if (message == WM_CREATE) {
    script.recordAtCreate = record;
    // The copy has to come before the quit code is overwritten on the next line; otherwise the
    // tests would see the script's value instead of the one the window started with.
    script.seenAtCreate = *record;
    record->quitCode = script.quitCodeAtCreate;
  } else if (message == WM_DESTROY) {
    record->quitCode = script.quitCodeAtDestroy;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The template is a local that is gone once this returns, so tests that look at a record later
// depend on the window holding its own copy. The text must fit the record's text array with its
// ending null. A null result means the window could not be made.
HWND OpenScripted(const char* text, int16_t channel, HWND owner = nullptr) {
  WindowRecord recordTemplate{};
  recordTemplate.handler = ScriptedHandler;
  // Differs from the 1 that a new record is expected to hold, so a quit code copied from the
  // template would show.
  recordTemplate.quitCode = 9;
  recordTemplate.timerId = 77;
  std::strcpy(recordTemplate.text, text);
  recordTemplate.channel = channel;
  return CreateWindowExA(0, kWindowClassName, text, WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100, owner,
                         nullptr, ProgramInstance, &recordTemplate);
}

// Gives the code of a waiting quit message, or -1 when there is none. The message stays in the
// queue, so a second call gives the same answer until the window layer is reset.
int PostedQuitCode() {
  MSG message{};
  if (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) == 0) {
    return -1;
  }
  return static_cast<int>(message.wParam);
}

class WindowRecordTest : public ProgramWindowsTest {
 protected:
  void SetUp() override {
    ProgramWindowsTest::SetUp();
    // script is global and would otherwise keep the quit codes and the record pointer of the test
    // before, whose window no longer exists.
    script = HandlerScript{};
  }
};

// The timer number, text, channel and handler come through from the template, while the quit code
// 9 is replaced by 1.
TEST_F(WindowRecordTest, WindowOwnsACopyOfTheTemplateWithQuitCodeOne) {
  const HWND window = OpenScripted("Lab A", 4);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(script.seenAtCreate.handler, ScriptedHandler);
  EXPECT_EQ(script.seenAtCreate.quitCode, 1);
  EXPECT_EQ(script.seenAtCreate.timerId, 77u);
  EXPECT_STREQ(script.seenAtCreate.text, "Lab A");
  EXPECT_EQ(script.seenAtCreate.channel, 4);
  EXPECT_EQ(GetWindowRecord(window, WM_NULL, 0, 0), script.recordAtCreate);
  // The window keeps the record's address in its extra bytes at offset 0, and GetWindowRecord must
  // give that same address for a message that has nothing to do with creation.
  EXPECT_EQ(reinterpret_cast<WindowRecord*>(GetWindowLongA(window, 0)), script.recordAtCreate);
}

// The quit code is taken from the record before the handler sees WM_DESTROY, and 0 means no quit
// message. With {1, 0} the record holds 1 when destruction begins, so 1 is posted although the
// handler then writes 0. With {0, 5} it holds 0, and the 5 comes too late to post anything.
TEST_F(WindowRecordTest, DestructionPostsTheQuitCodeHeldBeforeTheHandlerRan) {
  struct Case {
    int16_t atCreate;
    int16_t atDestroy;
    int posted;  // -1: no quit message
  };
  const Case cases[] = {{1, 0, 1}, {3, 0, 3}, {0, 5, -1}, {0, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "create " << c.atCreate << " destroy " << c.atDestroy);
    // Clears the quit message left by the case before, which PostedQuitCode does not remove. The
    // reset drops the class as well, so the shared resources have to be made again before a window
    // can open.
    ResetWindowSystem();
    ASSERT_TRUE(CreateSharedResources());
    script = HandlerScript{c.atCreate, c.atDestroy};
    const HWND window = OpenScripted("w", 0);
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    EXPECT_EQ(PostedQuitCode(), c.posted);
  }
}

TEST_F(WindowRecordTest, EveryWindowHasItsOwnRecord) {
  const HWND main = OpenScripted("Lab A", 0);
  WindowRecord* mainRecord = script.recordAtCreate;
  // Affects the next window alone: the main window's record already took its 1 during WM_CREATE.
  // With 0 in its own record, the owned window can close without ending the program, which the -1
  // at the end confirms.
  script.quitCodeAtCreate = 0;
  const HWND setup = OpenScripted("channel3", 3, main);
  WindowRecord* setupRecord = script.recordAtCreate;
  ASSERT_NE(setup, nullptr);
  EXPECT_NE(mainRecord, setupRecord);
  EXPECT_STREQ(GetWindowRecord(setup, WM_NULL, 0, 0)->text, "channel3");
  EXPECT_EQ(GetWindowRecord(setup, WM_NULL, 0, 0)->channel, 3);

  DestroyWindow(setup);
  EXPECT_FALSE(IsWindow(setup));
  EXPECT_EQ(GetWindowRecord(main, WM_NULL, 0, 0), mainRecord);
  EXPECT_STREQ(mainRecord->text, "Lab A");
  EXPECT_EQ(mainRecord->quitCode, 1);
  EXPECT_EQ(PostedQuitCode(), -1);
}

// A null creation parameter leaves the window without a record. The class must still give it
// default handling, under which WM_CLOSE destroys it, and with no quit code to read nothing is
// posted.
TEST_F(WindowRecordTest, WindowWithoutTemplateHasNoRecordAndEndsNothing) {
  const HWND window = CreateWindowExA(0, kWindowClassName, "bare", WS_CAPTION, 0, 0, 100, 50,
                                      nullptr, nullptr, ProgramInstance, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindowRecord(window, WM_NULL, 0, 0), nullptr);
  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(PostedQuitCode(), -1);
}

// Unregistering fails while a window of the class exists, so the order here matters. The null from
// the last OpenScripted shows that the class is really gone.
TEST_F(WindowRecordTest, ClassCanBeUnregisteredOnceItsWindowsAreGone) {
  const HWND window = OpenScripted("w", 0);
  EXPECT_EQ(UnregisterClassA(kWindowClassName, ProgramInstance), FALSE);
  DestroyWindow(window);
  UnregisterProgramWindowClass();
  EXPECT_EQ(OpenScripted("w", 0), nullptr);
}

// --- The shared resources ---

using SharedResourcesTest = ProgramWindowsTest;

// Pixels lie row by row from the top, so (x, y) is at y * width + x. An unreadable icon or a point
// past the right or bottom edge gives a value that no test expects, so the comparison fails
// instead of reading outside the picture. Coordinates must not be negative.
DWORD PixelAt(HICON icon, int x, int y) {
  IconPicture picture{};
  if (!GetIconPicture(icon, &picture) || x >= picture.width || y >= picture.height) {
    return 0x12345678;
  }
  return picture.argb[y * picture.width + x];
}

TEST_F(SharedResourcesTest, ProgramIconsAreLoadedByNumber) {
  struct Case {
    WORD id;
    HICON loaded;
    int side;
    DWORD centre;  // the disc's fill, or transparent inside the emblem's outline
    DWORD edge;    // the pixel one in from the middle of the left edge: the disc's rim
  };
  const Case cases[] = {
      {2001, LinkUpIcon, 32, 0xFFFFFF00, 0xFF000000},
      {2002, LinkDownIcon, 32, 0xFFFF0000, 0xFFFFFFFF},
      {2003, EmblemIcon, 32, 0x00000000, 0x00000000},
      {2004, SmallEmblemIcon, 16, 0x00000000, 0xFF000000},  // the battery's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const HICON icon = LoadIconA(ProgramInstance, MAKEINTRESOURCEA(c.id));
    ASSERT_NE(icon, nullptr);
    // Loading by number must give the very handle the shared variable holds, not a second icon
    // with the same picture.
    EXPECT_EQ(icon, c.loaded);
    IconPicture picture{};
    ASSERT_TRUE(GetIconPicture(icon, &picture));
    EXPECT_EQ(picture.width, c.side);
    EXPECT_EQ(picture.height, c.side);
    EXPECT_EQ(PixelAt(icon, 0, 0), 0x00000000u);  // the corners are transparent
    // The sample points scale with the side: (16, 4) and (1, 16) for 32 pixels, (8, 2) and (1, 8)
    // for 16.
    EXPECT_EQ(PixelAt(icon, c.side / 2, c.side / 8), c.centre);
    EXPECT_EQ(PixelAt(icon, 1, c.side / 2), c.edge);
  }
}

TEST_F(SharedResourcesTest, EmblemsAreMonochrome) {
  for (const HICON icon : {EmblemIcon, SmallEmblemIcon}) {
    IconPicture picture{};
    ASSERT_TRUE(GetIconPicture(icon, &picture));
    int drawn = 0;
    for (int pixel = 0; pixel < picture.width * picture.height; ++pixel) {
      const DWORD value = picture.argb[pixel];
      EXPECT_TRUE(value == 0x00000000 || value == 0xFF000000) << std::hex << value;
      drawn += value == 0xFF000000;
    }
    // A fully transparent picture would pass the colour check above, so at least one black pixel
    // is required.
    EXPECT_GT(drawn, 0);
  }
}

TEST_F(SharedResourcesTest, ButtonIconsAreBlackWhereTheirMasksAreZero) {
  struct Case {
    const char* name;
    HICON icon;
    BYTE rows[8];
  };
  const Case cases[] = {
      {"play", PlayIcon, {0xBF, 0x8F, 0x83, 0x80, 0x80, 0x83, 0x8F, 0xBF}},
      {"stop", StopIcon, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"next", NextIcon, {0x77, 0x33, 0x11, 0x00, 0x00, 0x11, 0x33, 0x77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IconPicture picture{};
    ASSERT_TRUE(GetIconPicture(c.icon, &picture));
    ASSERT_EQ(picture.width, 8);
    ASSERT_EQ(picture.height, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The highest bit is the leftmost pixel and a set bit is transparent. Row 0 of play is
        // 0xBF, binary 10111111, so just x = 1 is black; row 3 is 0x80, which leaves x = 1 to 7
        // black.
        const bool transparent = (c.rows[y] >> (7 - x)) & 1;
        EXPECT_EQ(PixelAt(c.icon, x, y), transparent ? 0x00000000u : 0xFF000000u)
            << "x " << x << " y " << y;
      }
    }
  }
}

TEST_F(SharedResourcesTest, BoldFontIsTheNormalFontAtWeight700) {
  EXPECT_EQ(NormalFont, GetStockObject(DEFAULT_GUI_FONT));
  ASSERT_NE(BoldFont, nullptr);
  EXPECT_NE(BoldFont, NormalFont);
  LOGFONTA normal{};
  LOGFONTA bold{};
  ASSERT_TRUE(GetFontFacts(NormalFont, &normal));
  ASSERT_TRUE(GetFontFacts(BoldFont, &bold));
  EXPECT_EQ(bold.lfWeight, 700);
  EXPECT_EQ(bold.lfHeight, normal.lfHeight);
  EXPECT_STREQ(bold.lfFaceName, normal.lfFaceName);
}

TEST_F(SharedResourcesTest, SecondRegistrationOfTheClassFailsTheWhole) {
  // Every step is still attempted: the icons and fonts are made again.
  LinkUpIcon = nullptr;
  // The set-up has already filled both variables, so they are cleared first; old handles would
  // otherwise pass the checks below.
  BoldFont = nullptr;
  // The class is still registered from the set-up, so registering it again fails and makes the
  // whole result false.
  EXPECT_FALSE(CreateSharedResources());
  EXPECT_NE(LinkUpIcon, nullptr);
  EXPECT_NE(BoldFont, nullptr);
}

}  // namespace
