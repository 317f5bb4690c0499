// The icons and fonts every window shares: the pictures of icons 2001 to 2004
// drawn as character art and registered as the program's icon resources, the
// play, stop and next button pictures made from 8x8 masks, the normal and
// bold fonts, and the start-up step that loads and creates them all with the
// window class.
#include "ui/shared_resources.h"

#include <array>
#include <cstddef>

#include "ui/window_record.h"

// These handles stay null until CreateSharedResources fills them. The window class reads
// EmblemIcon and SmallEmblemIcon when it is registered, so those two must be loaded before that
// step.
HICON LinkUpIcon = nullptr;
HICON LinkDownIcon = nullptr;
HICON EmblemIcon = nullptr;
HICON SmallEmblemIcon = nullptr;
HICON PlayIcon = nullptr;
HICON StopIcon = nullptr;
HICON NextIcon = nullptr;
HFONT NormalFont = nullptr;
// This can be the same handle as NormalFont when no bold font could be created, so code that ever
// deletes it must first check that the two differ. NormalFont is a stock object and needs no
// deletion.
HFONT BoldFont = nullptr;

namespace {

// --- The pictures of icons 2001 to 2004, one character a pixel ---------------
// 'O' is a picture's outline colour, 'F' its fill, anything else transparent.
// The two link pictures are one drawing in two colourings; the emblem is a
// battery on its side with a charging bolt, drawn in outline alone.

struct Colouring {
  // Pixels are written as 0xAARRGGBB. The top byte is the opacity, 0xFF for solid and 0x00 for
  // see-through, so a colour written without it would not show.
  DWORD outline;
  DWORD fill;
};

constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kYellow = 0xFFFFFF00;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kTransparent = 0x00000000;

constexpr Colouring kLinkUpColouring = {kBlack, kYellow};
constexpr Colouring kLinkDownColouring = {kWhite, kRed};
constexpr Colouring kEmblemColouring = {kBlack, kTransparent};

// The default case takes the '.' of the drawings and also any mistyped character, which becomes a
// transparent hole and raises no error.
constexpr DWORD PixelOf(char shade, const Colouring& colouring) {
  switch (shade) {
    case 'O':
      return colouring.outline;
    case 'F':
      return colouring.fill;
    default:
      return kTransparent;
  }
}

// Side is both the row count and the length each row needs. A missing row is a null pointer, which
// stops the compile-time conversion in PixelsOf. A row that is too long is cut at Side with no
// message, and a row one character short gets a transparent last pixel from its terminator.
template <size_t Side>
using IconArt = std::array<const char*, Side>;

// Rows are laid end to end from the top, left to right. In kLinkArt the 'O' at row 1, column 10
// becomes pixel 1 * 32 + 10 = 42, black in the link-up colouring and white in the link-down one.
template <size_t Side>
constexpr std::array<DWORD, Side * Side> PixelsOf(const IconArt<Side>& art,
                                                  const Colouring& colouring) {
  std::array<DWORD, Side * Side> pixels{};
  for (size_t y = 0; y < Side; ++y) {
    for (size_t x = 0; x < Side; ++x) {
      pixels[y * Side + x] = PixelOf(art[y][x], colouring);
    }
  }
  return pixels;
}

// Both link icons are made from this one drawing, so a change here shows in both.
constexpr IconArt<32> kLinkArt = {
    "..............OOOO..............",
    "..........OOOOOOOOOOOO..........",
    "........OOOOOOFFFFOOOOOO........",
    ".......OOOOFFFFFFFFFFOOOO.......",
    ".....OOOOFFFFFFFFFFFFFFOOOO.....",
    "....OOOFFFFFFFFFFFFFFFFFFOOO....",
    "....OOFFFFFFFFFFFFFFFFFFFFOO....",
    "...OOFFFFFFFFFFFFFFFFFFFFFFOO...",
    "..OOOFFFFFFFFFFFFFFFFFFFFFFOOO..",
    "..OOOOOOOOOOOOOOOOOOOOOOOOFFOO..",
    ".OOOOOOOOOOOOOOOOOOOOOOOOOFFOOO.",
    ".OOFOOFFFFFFFFFFOOFFFFFFOOFFFOO.",
    ".OOFOOFFFFFFFFFOOFFFFFFFOOFFFOO.",
    ".OOFOOFFFFFFFFOOFFFFFFFFOOOOFOO.",
    "OOFFOOFFFFFFOOOOOOOOOFFFOOOOFFOO",
    "OOFFOOFFFFFOOOOOOOOOFFFFOOOOFFOO",
    "OOFFOOFFFFOOOOOOOOFFFFFFOOOOFFOO",
    "OOFFOOFFFFFFFFOOOFFFFFFFOOOOFFOO",
    ".OOFOOFFFFFFFFOFFFFFFFFFOOOOFOO.",
    ".OOFOOFFFFFFFOFFFFFFFFFFOOFFFOO.",
    ".OOFOOFFFFFFOFFFFFFFFFFFOOFFFOO.",
    ".OOOOOOOOOOOOOOOOOOOOOOOOOFFOOO.",
    "..OOOOOOOOOOOOOOOOOOOOOOOOFFOO..",
    "..OOOFFFFFFFFFFFFFFFFFFFFFFOOO..",
    "...OOFFFFFFFFFFFFFFFFFFFFFFOO...",
    "....OOFFFFFFFFFFFFFFFFFFFFOO....",
    "....OOOFFFFFFFFFFFFFFFFFFOOO....",
    ".....OOOOFFFFFFFFFFFFFFOOOO.....",
    ".......OOOOFFFFFFFFFFOOOO.......",
    "........OOOOOOFFFFOOOOOO........",
    "..........OOOOOOOOOOOO..........",
    "..............OOOO..............",
};

// No 'F' is used here, since the emblem colouring makes the fill transparent and an 'F' would look
// just like a '.'.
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
    "....OOOOOOOOOOOOOOOOOOOOOO......",
    "....OOOOOOOOOOOOOOOOOOOOOO......",
    "....OO..........OO......OO......",
    "....OO.........OO.......OO......",
    "....OO........OO........OOOO....",
    "....OO......OOOOOOOOO...OOOO....",
    "....OO.....OOOOOOOOO....OOOO....",
    "....OO....OOOOOOOO......OOOO....",
    "....OO........OOO.......OOOO....",
    "....OO........O.........OOOO....",
    "....OO.......O..........OO......",
    "....OO......O...........OO......",
    "....OOOOOOOOOOOOOOOOOOOOOO......",
    "....OOOOOOOOOOOOOOOOOOOOOO......",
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

// The small emblem is a separate drawing and is not scaled from the large one, so a change to the
// emblem has to be made in both.
constexpr IconArt<16> kSmallEmblemArt = {
    "................",
    "................",
    "................",
    "................",
    ".OOOOOOOOOOOOO..",
    ".O......O....O..",
    ".O.....OO....OO.",
    ".O...OOOOOO..OO.",
    ".O.....OOO...OO.",
    ".O.....O.....OO.",
    ".O....O......O..",
    ".OOOOOOOOOOOOO..",
    "................",
    "................",
    "................",
    "................",
};

// The four pixel arrays are computed at compile time and live as long as the program, so the
// pointers that RegisterProgramIconResources hands out never dangle.
constexpr auto kLinkUpPixels = PixelsOf(kLinkArt, kLinkUpColouring);
constexpr auto kLinkDownPixels = PixelsOf(kLinkArt, kLinkDownColouring);
constexpr auto kEmblemPixels = PixelsOf(kEmblemArt, kEmblemColouring);
constexpr auto kSmallEmblemPixels = PixelsOf(kSmallEmblemArt, kEmblemColouring);

// --- The 8x8 button pictures ---------------------------------------------------
// Each mask row is the row byte then a zero pad byte; an AND bit of 0 is a
// black pixel (the XOR mask is all zero), 1 is transparent.

using ButtonMask = std::array<BYTE, 16>;

// CreateIcon expects each mask row to fill a whole number of 16-bit words, so an 8-pixel row takes
// two bytes. Row 3 goes to byte 6, and byte 7 keeps the zero from the initialiser. Without the
// padding every second row would be taken as filler.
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
// The one XOR mask serves all three buttons, because their shapes lie wholly in the AND masks.
constexpr ButtonMask kAllZeroMask{};

// This is tied to the eight one-byte rows that PaddedRows takes. A larger side alone would make
// CreateIcon read past the 16 bytes of each mask.
constexpr int kButtonIconSide = 8;
constexpr LONG kBoldWeight = 700;

// LoadIconA gives a shared icon, which must not be passed to DestroyIcon. The number travels in
// the pointer argument through MAKEINTRESOURCEA, so no name string is involved.
HICON LoadProgramIcon(WORD id) { return LoadIconA(ProgramInstance, MAKEINTRESOURCEA(id)); }

// All four loads run before the check, so one failure still leaves the other handles filled.
bool LoadProgramIcons() {
  LinkUpIcon = LoadProgramIcon(kLinkUpIconId);
  LinkDownIcon = LoadProgramIcon(kLinkDownIconId);
  EmblemIcon = LoadProgramIcon(kEmblemIconId);
  SmallEmblemIcon = LoadProgramIcon(kSmallEmblemIconId);
  return LinkUpIcon != nullptr && LinkDownIcon != nullptr && EmblemIcon != nullptr &&
         SmallEmblemIcon != nullptr;
}

// One plane and one bit per pixel make a monochrome icon. The AND mask comes before the XOR mask
// in the call, and swapping them would lose the shape. Unlike the loaded icons, these belong to
// the program and are not shared by the system.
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

// The bold font is the normal one's description with only the weight changed, so face and size
// stay alike in both.
bool CreateFonts() {
  NormalFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Cleared first, so that when GetObjectA cannot describe the normal font the null remains and
  // the function reports failure.
  BoldFont = nullptr;
  LOGFONTA description{};
  if (GetObjectA(NormalFont, sizeof description, &description) != 0) {
    description.lfWeight = kBoldWeight;
    BoldFont = CreateFontIndirectA(&description);
    // Failing to create the bold font is not fatal: text meant to be bold then appears in normal
    // weight, and the result is still true.
    if (BoldFont == nullptr) {
      BoldFont = NormalFont;
    }
  }
  return NormalFont != nullptr && BoldFont != nullptr;
}

}  // namespace

// The sides given here must equal those of the drawings, as the pointer alone carries no size.
void RegisterProgramIconResources() {
  RegisterIconResource(kLinkUpIconId, 32, 32, kLinkUpPixels.data());
  RegisterIconResource(kLinkDownIconId, 32, 32, kLinkDownPixels.data());
  RegisterIconResource(kEmblemIconId, 32, 32, kEmblemPixels.data());
  RegisterIconResource(kSmallEmblemIconId, 16, 16, kSmallEmblemPixels.data());
}

// The class is registered last because it takes its icons from the handles that the first step
// loads. The results are held in separate variables because a chain of && calls would stop at the
// first failure.
bool CreateSharedResources() {
  const bool iconsLoaded = LoadProgramIcons();
  const bool buttonIconsCreated = CreateButtonIcons();
  const bool fontsCreated = CreateFonts();
  const bool classRegistered = RegisterProgramWindowClass();
  return iconsLoaded && buttonIconsCreated && fontsCreated && classRegistered;
}
