#include "ui/shared_resources.h"

#include <array>
#include <cstddef>

#include "ui/window_record.h"

HICON LinkUpIcon = nullptr;
HICON LinkDownIcon = nullptr;
HICON EmblemIcon = nullptr;
HICON SmallEmblemIcon = nullptr;
HICON PlayIcon = nullptr;
HICON StopIcon = nullptr;
HICON NextIcon = nullptr;
HFONT NormalFont = nullptr;
HFONT BoldFont = nullptr;

namespace {

// --- The pictures of icons 2001 to 2004, one character a pixel ---------------
// The emblem is a battery on its side with a charging bolt.

constexpr DWORD PixelOf(char shade) {
  switch (shade) {
    case 'K':
    case 'X':
      return 0xFF000000;
    case 'W':
      return 0xFFFFFFFF;
    case 'Y':
      return 0xFFFFFF00;
    case 'R':
      return 0xFFFF0000;
    default:
      return 0x00000000;  // transparent
  }
}

template <size_t Side>
using IconArt = std::array<const char*, Side>;

template <size_t Side>
constexpr std::array<DWORD, Side * Side> PixelsOf(const IconArt<Side>& art) {
  std::array<DWORD, Side * Side> pixels{};
  for (size_t y = 0; y < Side; ++y) {
    for (size_t x = 0; x < Side; ++x) {
      pixels[y * Side + x] = PixelOf(art[y][x]);
    }
  }
  return pixels;
}

constexpr IconArt<32> kLinkUpArt = {
    "..............KKKK..............",
    "..........KKKKKKKKKKKK..........",
    "........KKKKKKYYYYKKKKKK........",
    ".......KKKKYYYYYYYYYYKKKK.......",
    ".....KKKKYYYYYYYYYYYYYYKKKK.....",
    "....KKKYYYYYYYYYYYYYYYYYYKKK....",
    "....KKYYYYYYYYYYYYYYYYYYYYKK....",
    "...KKYYYYYYYYYYYYYYYYYYYYYYKK...",
    "..KKKYYYYYYYYYYYYYYYYYYYYYYKKK..",
    "..KKKKKKKKKKKKKKKKKKKKKKKKYYKK..",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKYYKKK.",
    ".KKYKKYYYYYYYYYYKKYYYYYYKKYYYKK.",
    ".KKYKKYYYYYYYYYKKYYYYYYYKKYYYKK.",
    ".KKYKKYYYYYYYYKKYYYYYYYYKKKKYKK.",
    "KKYYKKYYYYYYKKKKKKKKKYYYKKKKYYKK",
    "KKYYKKYYYYYKKKKKKKKKYYYYKKKKYYKK",
    "KKYYKKYYYYKKKKKKKKYYYYYYKKKKYYKK",
    "KKYYKKYYYYYYYYKKKYYYYYYYKKKKYYKK",
    ".KKYKKYYYYYYYYKYYYYYYYYYKKKKYKK.",
    ".KKYKKYYYYYYYKYYYYYYYYYYKKYYYKK.",
    ".KKYKKYYYYYYKYYYYYYYYYYYKKYYYKK.",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKYYKKK.",
    "..KKKKKKKKKKKKKKKKKKKKKKKKYYKK..",
    "..KKKYYYYYYYYYYYYYYYYYYYYYYKKK..",
    "...KKYYYYYYYYYYYYYYYYYYYYYYKK...",
    "....KKYYYYYYYYYYYYYYYYYYYYKK....",
    "....KKKYYYYYYYYYYYYYYYYYYKKK....",
    ".....KKKKYYYYYYYYYYYYYYKKKK.....",
    ".......KKKKYYYYYYYYYYKKKK.......",
    "........KKKKKKYYYYKKKKKK........",
    "..........KKKKKKKKKKKK..........",
    "..............KKKK..............",
};

constexpr IconArt<32> kLinkDownArt = {
    "..............WWWW..............",
    "..........WWWWWWWWWWWW..........",
    "........WWWWWWRRRRWWWWWW........",
    ".......WWWWRRRRRRRRRRWWWW.......",
    ".....WWWWRRRRRRRRRRRRRRWWWW.....",
    "....WWWRRRRRRRRRRRRRRRRRRWWW....",
    "....WWRRRRRRRRRRRRRRRRRRRRWW....",
    "...WWRRRRRRRRRRRRRRRRRRRRRRWW...",
    "..WWWRRRRRRRRRRRRRRRRRRRRRRWWW..",
    "..WWWWWWWWWWWWWWWWWWWWWWWWRRWW..",
    ".WWWWWWWWWWWWWWWWWWWWWWWWWRRWWW.",
    ".WWRWWRRRRRRRRRRWWRRRRRRWWRRRWW.",
    ".WWRWWRRRRRRRRRWWRRRRRRRWWRRRWW.",
    ".WWRWWRRRRRRRRWWRRRRRRRRWWWWRWW.",
    "WWRRWWRRRRRRWWWWWWWWWRRRWWWWRRWW",
    "WWRRWWRRRRRWWWWWWWWWRRRRWWWWRRWW",
    "WWRRWWRRRRWWWWWWWWRRRRRRWWWWRRWW",
    "WWRRWWRRRRRRRRWWWRRRRRRRWWWWRRWW",
    ".WWRWWRRRRRRRRWRRRRRRRRRWWWWRWW.",
    ".WWRWWRRRRRRRWRRRRRRRRRRWWRRRWW.",
    ".WWRWWRRRRRRWRRRRRRRRRRRWWRRRWW.",
    ".WWWWWWWWWWWWWWWWWWWWWWWWWRRWWW.",
    "..WWWWWWWWWWWWWWWWWWWWWWWWRRWW..",
    "..WWWRRRRRRRRRRRRRRRRRRRRRRWWW..",
    "...WWRRRRRRRRRRRRRRRRRRRRRRWW...",
    "....WWRRRRRRRRRRRRRRRRRRRRWW....",
    "....WWWRRRRRRRRRRRRRRRRRRWWW....",
    ".....WWWWRRRRRRRRRRRRRRWWWW.....",
    ".......WWWWRRRRRRRRRRWWWW.......",
    "........WWWWWWRRRRWWWWWW........",
    "..........WWWWWWWWWWWW..........",
    "..............WWWW..............",
};

constexpr IconArt<32> kEmblemArt = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "....XXXXXXXXXXXXXXXXXXXXXX......",
    "....XXXXXXXXXXXXXXXXXXXXXX......",
    "....XX..........XX......XX......",
    "....XX.........XX.......XX......",
    "....XX........XX........XXXX....",
    "....XX......XXXXXXXXX...XXXX....",
    "....XX.....XXXXXXXXX....XXXX....",
    "....XX....XXXXXXXX......XXXX....",
    "....XX........XXX.......XXXX....",
    "....XX........X.........XXXX....",
    "....XX.......X..........XX......",
    "....XX......X...........XX......",
    "....XXXXXXXXXXXXXXXXXXXXXX......",
    "....XXXXXXXXXXXXXXXXXXXXXX......",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

constexpr IconArt<16> kSmallEmblemArt = {
    "................",
    "................",
    "................",
    "................",
    ".XXXXXXXXXXXXX..",
    ".X......X....X..",
    ".X.....XX....XX.",
    ".X...XXXXXX..XX.",
    ".X.....XXX...XX.",
    ".X.....X.....XX.",
    ".X....X......X..",
    ".XXXXXXXXXXXXX..",
    "................",
    "................",
    "................",
    "................",
};

constexpr auto kLinkUpPixels = PixelsOf(kLinkUpArt);
constexpr auto kLinkDownPixels = PixelsOf(kLinkDownArt);
constexpr auto kEmblemPixels = PixelsOf(kEmblemArt);
constexpr auto kSmallEmblemPixels = PixelsOf(kSmallEmblemArt);

// --- The 8x8 button pictures ---------------------------------------------------
// Each mask row is the row byte then a zero pad byte; an AND bit of 0 is a
// black pixel (the XOR mask is all zero), 1 is transparent.

using ButtonMask = std::array<BYTE, 16>;

constexpr ButtonMask PaddedRows(std::array<BYTE, 8> rows) {
  ButtonMask mask{};
  for (size_t row = 0; row < rows.size(); ++row) {
    mask[row * 2] = rows[row];
  }
  return mask;
}

constexpr ButtonMask kPlayMask = PaddedRows({0xBF, 0x8F, 0x83, 0x80, 0x80, 0x83, 0x8F, 0xBF});
constexpr ButtonMask kStopMask = PaddedRows({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
constexpr ButtonMask kNextMask = PaddedRows({0x77, 0x33, 0x11, 0x00, 0x00, 0x11, 0x33, 0x77});
constexpr ButtonMask kAllZeroMask{};

constexpr int kButtonIconSide = 8;
constexpr LONG kBoldWeight = 700;

HICON LoadProgramIcon(WORD id) { return LoadIconA(ProgramInstance, MAKEINTRESOURCEA(id)); }

bool LoadProgramIcons() {
  LinkUpIcon = LoadProgramIcon(kLinkUpIconId);
  LinkDownIcon = LoadProgramIcon(kLinkDownIconId);
  EmblemIcon = LoadProgramIcon(kEmblemIconId);
  SmallEmblemIcon = LoadProgramIcon(kSmallEmblemIconId);
  return LinkUpIcon != nullptr && LinkDownIcon != nullptr && EmblemIcon != nullptr &&
         SmallEmblemIcon != nullptr;
}

HICON CreateButtonIcon(const ButtonMask& andMask) {
  return CreateIcon(ProgramInstance, kButtonIconSide, kButtonIconSide, 1, 1, andMask.data(),
                    kAllZeroMask.data());
}

bool CreateButtonIcons() {
  PlayIcon = CreateButtonIcon(kPlayMask);
  StopIcon = CreateButtonIcon(kStopMask);
  NextIcon = CreateButtonIcon(kNextMask);
  return PlayIcon != nullptr && StopIcon != nullptr && NextIcon != nullptr;
}

bool CreateFonts() {
  NormalFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  BoldFont = nullptr;
  LOGFONTA description{};
  if (GetObjectA(NormalFont, sizeof description, &description) != 0) {
    description.lfWeight = kBoldWeight;
    BoldFont = CreateFontIndirectA(&description);
    if (BoldFont == nullptr) {
      BoldFont = NormalFont;
    }
  }
  return NormalFont != nullptr && BoldFont != nullptr;
}

}  // namespace

void RegisterProgramIconResources() {
  RegisterIconResource(kLinkUpIconId, 32, 32, kLinkUpPixels.data());
  RegisterIconResource(kLinkDownIconId, 32, 32, kLinkDownPixels.data());
  RegisterIconResource(kEmblemIconId, 32, 32, kEmblemPixels.data());
  RegisterIconResource(kSmallEmblemIconId, 16, 16, kSmallEmblemPixels.data());
}

bool CreateSharedResources() {
  const bool iconsLoaded = LoadProgramIcons();
  const bool buttonIconsCreated = CreateButtonIcons();
  const bool fontsCreated = CreateFonts();
  const bool classRegistered = RegisterProgramWindowClass();
  return iconsLoaded && buttonIconsCreated && fontsCreated && classRegistered;
}
