// Fonts, icons, cursors, brushes and bitmaps by handle: the stock objects,
// fonts made from a description, the program's own icon pictures registered
// by number, icons built from AND/XOR masks, and 32-bit bitmaps.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/tagged_handles.h"
#include "platform/window/window_core.h"

namespace {

constexpr int kMaxIconSide = 256;
constexpr DWORD kOpaqueBlack = 0xFF000000;
constexpr DWORD kOpaqueWhite = 0xFFFFFFFF;
constexpr DWORD kTransparent = 0x00000000;
constexpr WORD kFirstStandardCursor = 32512;
constexpr WORD kLastStandardCursor = 32651;
constexpr WORD kFirstStandardIcon = 32512;
constexpr WORD kLastStandardIcon = 32517;
constexpr int kStandardIconSide = 32;
constexpr int kMaxBitmapSide = 8192;
constexpr UINT kBitmapBitsPerPixel = 32;

enum class ObjectKind { Free, Font, Icon, Cursor, Brush, Pen, Bitmap };

// One record serves all kinds: fonts use the description, icons and bitmaps the size and pixels,
// while cursors, brushes and pens carry nothing but their kind.
struct GraphicsObject {
  ObjectKind kind = ObjectKind::Free;
  bool permanent = false;  // stock objects and registered pictures survive a reset
  LOGFONTA font{};
  int width = 0;
  int height = 0;
  // One 0xAARRGGBB value per pixel, row by row without padding, so pixel (x, y) is at y * width +
  // x.
  std::vector<DWORD> pixels;
};

TaggedHandleTable<GraphicsObject> Objects(0x6D0B);
// These maps hand out the same handle for the same number on each request. Their objects are
// permanent, so the handles outlive ResetGraphicsObjects and the maps need no clearing.
std::map<int, HGDIOBJ> StockObjects;
std::map<WORD, HICON> ResourceIcons;
std::map<WORD, HICON> StandardIcons;
std::map<WORD, HCURSOR> StandardCursors;
HCURSOR CurrentCursor = nullptr;

GraphicsObject* ObjectOf(const void* handle) {
  return Objects.Find(handle);
}

// The new object's handle, or null when the table is full.
void* AddObject(GraphicsObject object) {
  return Objects.Add(std::move(object));
}

LOGFONTA Describe(LONG height, LONG weight, const char* face) {
  LOGFONTA font{};
  // As in Windows, a negative height asks for the height of the characters and a positive one for
  // the height of the whole cell.
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = DEFAULT_CHARSET;
  // One byte less than the field is copied, so the zero from the initialisation still ends a name
  // that is too long.
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// The layer's stock fonts: the default GUI font fits 15-pixel cells.
bool StockFont(int object, LOGFONTA* font) {
  switch (object) {
    case DEFAULT_GUI_FONT:
    case ANSI_VAR_FONT: *font = Describe(-11, FW_NORMAL, "DejaVu Sans"); return true;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: *font = Describe(16, FW_BOLD, "System"); return true;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: *font = Describe(-12, FW_NORMAL, "DejaVu Sans Mono"); return true;
    default: return false;
  }
}

ObjectKind StockKind(int object) {
  // Relies on the stock brushes having consecutive numbers. Free means that the number is no stock
  // object known here, which GetStockObject turns into null.
  if (object >= WHITE_BRUSH && object <= NULL_BRUSH) {
    return ObjectKind::Brush;
  }
  return (object >= 6 && object <= 8) ? ObjectKind::Pen : ObjectKind::Free;
}

bool MaskBit(const BYTE* mask, int stride, int x, int y) {
  // The leftmost pixel is the highest bit of its byte. For x = 10 that is byte 1 of the row and
  // bit 0x80 >> 2, which is 0x20.
  return (mask[y * stride + x / 8] & (0x80 >> (x % 8))) != 0;
}

// A screen-inverting pixel (AND 1, XOR 1) is drawn black: there is no screen
// to invert under a picture.
DWORD PixelOf(bool andBit, bool xorBit) {
  // AND 1 with XOR 0 leaves the screen as it is, hence transparent. With AND 0 the XOR bit alone
  // picks white or black.
  if (andBit) {
    return xorBit ? kOpaqueBlack : kTransparent;
  }
  return xorBit ? kOpaqueWhite : kOpaqueBlack;
}

// A plain picture for the standard icons: a filled disc on transparency.
std::vector<DWORD> StandardIconPixels(DWORD colour) {
  std::vector<DWORD> pixels(kStandardIconSide * kStandardIconSide, kTransparent);
  const int centre = kStandardIconSide / 2;
  for (int y = 0; y < kStandardIconSide; ++y) {
    for (int x = 0; x < kStandardIconSide; ++x) {
      const int dx = x - centre;
      const int dy = y - centre;
      // The centre is 16 and the radius 14, compared as squares. In column 16, row 3 gives 169,
      // below 196, and is filled, while row 2 gives exactly 196 and stays clear.
      if (dx * dx + dy * dy < (centre - 2) * (centre - 2)) {
        pixels[static_cast<std::size_t>(y * kStandardIconSide + x)] = colour;
      }
    }
  }
  return pixels;
}

DWORD StandardIconColour(WORD id) {
  switch (id) {
    case 32513: return 0xFFC00000;  // error
    case 32515: return 0xFFE0C000;  // warning
    case 32514:
    case 32516: return 0xFF0050C0;  // question, information
    default: return 0xFF808080;
  }
}

// A name is either a number packed into the pointer or text such as "#32513", which gives 32513.
// Any other text gives 0. A real pointer is read as a string, so callers rule out null first.
WORD ResourceNumber(LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name));
  }
  if (name[0] == '#') {
    return static_cast<WORD>(std::strtoul(name + 1, nullptr, 10));
  }
  return 0;
}

}  // namespace

void ResetGraphicsObjects() {
  // Objects made by CreateFontIndirectA, CreateIcon and CreateBitmap go here, and their handles
  // must not be used afterwards.
  Objects.RemoveUnless([](const GraphicsObject& object) { return object.permanent; });
}

HGDIOBJ GetStockObject(int object) {
  if (const auto known = StockObjects.find(object); known != StockObjects.end()) {
    return known->second;
  }
  GraphicsObject stock;
  stock.permanent = true;
  // Fonts are tried first; StockKind then sorts the remaining numbers into brushes and pens.
  if (StockFont(object, &stock.font)) {
    stock.kind = ObjectKind::Font;
  } else {
    stock.kind = StockKind(object);
  }
  if (stock.kind == ObjectKind::Free) {
    return nullptr;
  }
  HGDIOBJ handle = AddObject(std::move(stock));
  StockObjects[object] = handle;
  return handle;
}

// Only fonts can be described; other kinds give 0. A null buffer asks for the size needed, and a
// short buffer gets just the first bytes of the structure, with their count as the result.
int GetObjectA(HGDIOBJ object, int capacity, LPVOID buffer) {
  const GraphicsObject* target = ObjectOf(object);
  if (target == nullptr || target->kind != ObjectKind::Font) {
    return 0;
  }
  if (buffer == nullptr) {
    return static_cast<int>(sizeof(LOGFONTA));
  }
  const int count = std::min(capacity, static_cast<int>(sizeof(LOGFONTA)));
  if (count <= 0) {
    return 0;
  }
  std::memcpy(buffer, &target->font, static_cast<std::size_t>(count));
  return count;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    return nullptr;
  }
  GraphicsObject object;
  object.kind = ObjectKind::Font;
  object.font = *font;
  // The caller's name may fill the whole field without a closing zero, so one is forced here.
  object.font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return static_cast<HFONT>(AddObject(std::move(object)));
}

BOOL DeleteObject(HGDIOBJ object) {
  GraphicsObject* target = ObjectOf(object);
  if (target == nullptr) {
    return FALSE;
  }
  // Deleting a stock object or a registered picture reports success but keeps it, since the maps
  // still hand out its handle.
  if (!target->permanent) {
    Objects.Remove(object);
  }
  return TRUE;
}

BOOL RegisterIconResource(WORD id, int width, int height, const DWORD* argbPixels) {
  if (width < 1 || height < 1 || width > kMaxIconSide || height > kMaxIconSide ||
      argbPixels == nullptr) {
    return FALSE;
  }
  // The pixels are copied, so the caller's array is free again after this call. The side limit
  // keeps the product at 65536 pixels or fewer.
  std::vector<DWORD> pixels(argbPixels, argbPixels + width * height);
  // Registering a number again replaces the picture inside the existing object, so handles already
  // given out by LoadIconA show the new one.
  if (const auto known = ResourceIcons.find(id); known != ResourceIcons.end()) {
    GraphicsObject* icon = ObjectOf(known->second);
    icon->width = width;
    icon->height = height;
    icon->pixels = std::move(pixels);
    return TRUE;
  }
  GraphicsObject icon;
  icon.kind = ObjectKind::Icon;
  icon.permanent = true;
  icon.width = width;
  icon.height = height;
  icon.pixels = std::move(pixels);
  ResourceIcons[id] = static_cast<HICON>(AddObject(std::move(icon)));
  return TRUE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) {
    return nullptr;
  }
  const WORD id = ResourceNumber(name);
  // As in Windows, an instance selects the program's own icons and a null instance the standard
  // ones. The two sets have separate maps, so equal numbers do not clash.
  if (instance != nullptr) {
    const auto known = ResourceIcons.find(id);
    return known != ResourceIcons.end() ? known->second : nullptr;
  }
  if (id < kFirstStandardIcon || id > kLastStandardIcon) {
    return nullptr;
  }
  // Standard icons are drawn on the first request and found here afterwards.
  if (const auto known = StandardIcons.find(id); known != StandardIcons.end()) {
    return known->second;
  }
  GraphicsObject icon;
  icon.kind = ObjectKind::Icon;
  icon.permanent = true;
  icon.width = kStandardIconSide;
  icon.height = kStandardIconSide;
  icon.pixels = StandardIconPixels(StandardIconColour(id));
  const HICON handle = static_cast<HICON>(AddObject(std::move(icon)));
  StandardIcons[id] = handle;
  return handle;
}

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPerPixel,
                 const BYTE* andMask, const BYTE* xorMask) {
  // Only one-bit masks are accepted. Both are required, because each pixel is decided by a pair of
  // bits.
  if (width < 1 || height < 1 || width > kMaxIconSide || height > kMaxIconSide ||
      planes != 1 || bitsPerPixel != 1 || andMask == nullptr || xorMask == nullptr) {
    return nullptr;
  }
  // A width of 16 gives 2 bytes per row and a width of 17 gives 4. Both masks must be laid out
  // like this.
  const int stride = (width + 15) / 16 * 2;  // rows padded to 16 bits
  GraphicsObject icon;
  icon.kind = ObjectKind::Icon;
  icon.width = width;
  icon.height = height;
  icon.pixels.resize(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      icon.pixels[static_cast<std::size_t>(y * width + x)] =
          PixelOf(MaskBit(andMask, stride, x, y), MaskBit(xorMask, stride, x, y));
    }
  }
  return static_cast<HICON>(AddObject(std::move(icon)));
}

BOOL DestroyIcon(HICON icon) {
  GraphicsObject* target = ObjectOf(icon);
  // Checking the kind keeps this call from deleting a font or bitmap passed by mistake.
  if (target == nullptr || target->kind != ObjectKind::Icon) {
    return FALSE;
  }
  return DeleteObject(icon);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // Only the standard cursors exist here, so a request with an instance finds nothing.
  if (instance != nullptr || name == nullptr) {
    return nullptr;
  }
  const WORD id = ResourceNumber(name);
  if (id < kFirstStandardCursor || id > kLastStandardCursor) {
    return nullptr;
  }
  if (const auto known = StandardCursors.find(id); known != StandardCursors.end()) {
    return known->second;
  }
  GraphicsObject cursor;
  // A cursor has no picture; its number in StandardCursors is what SetCursor passes to the
  // renderer.
  cursor.kind = ObjectKind::Cursor;
  cursor.permanent = true;
  const HCURSOR handle = static_cast<HCURSOR>(AddObject(std::move(cursor)));
  StandardCursors[id] = handle;
  return handle;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = CurrentCursor;
  // Programs often set the same cursor on each mouse move; the renderer hears only of changes.
  if (cursor == previous) {
    return previous;
  }
  CurrentCursor = cursor;
  WORD standard = 0;
  // Turns the handle back into its standard number. A cursor that is not in the map is reported as
  // 0.
  for (const auto& [id, handle] : StandardCursors) {
    standard = handle == cursor ? id : standard;
  }
  Renderer().CursorChanged(standard);
  return previous;
}

HCURSOR GetCursor() {
  return CurrentCursor;
}

bool GetIconPicture(HICON icon, IconPicture* picture) {
  const GraphicsObject* target = ObjectOf(icon);
  if (target == nullptr || target->kind != ObjectKind::Icon || picture == nullptr) {
    return false;
  }
  *picture = IconPicture{target->width, target->height, target->pixels.data()};
  return true;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide ||
      planes != 1 || bitsPerPixel != kBitmapBitsPerPixel) {
    return nullptr;
  }
  GraphicsObject bitmap;
  bitmap.kind = ObjectKind::Bitmap;
  bitmap.width = width;
  bitmap.height = height;
  // Widened before multiplying. The largest bitmap, 8192 by 8192, has 67108864 pixels and takes
  // 256 MiB.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  bitmap.pixels.assign(count, 0);
  if (bits != nullptr) {
    // The caller must supply width * height pixels of 4 bytes each; at 32 bits the rows need no
    // padding. Without bits the bitmap stays all zero.
    std::memcpy(bitmap.pixels.data(), bits, count * sizeof(DWORD));
  }
  return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

bool GetBitmapPicture(HBITMAP bitmap, BitmapPicture* picture) {
  const GraphicsObject* target = ObjectOf(bitmap);
  if (target == nullptr || target->kind != ObjectKind::Bitmap || picture == nullptr) {
    return false;
  }
  *picture = BitmapPicture{target->width, target->height, target->pixels.data()};
  return true;
}

bool GetFontFacts(HFONT font, LOGFONTA* facts) {
  if (facts == nullptr) {
    return false;
  }
  // A null font stands for the system font, as for a window that was never given one.
  const HGDIOBJ object = font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT);
  // Succeeds only when the whole description was copied, so a handle that is not a font gives
  // false.
  return GetObjectA(object, sizeof(LOGFONTA), facts) == static_cast<int>(sizeof(LOGFONTA));
}
