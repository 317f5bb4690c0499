// Windows: the readings the window tests share with the layer on Linux (a
// window's children in creation order, an icon's pixels, a font's
// description), from the system's own windows and objects.
#include <map>
#include <vector>

#include "platform/window/renderer.h"

namespace {

// The pixels handed out stay until the icon is read again.
std::map<HICON, std::vector<DWORD>> iconPixels;

}  // namespace

// Children made one after another lie in that order, the first on top.
HWND ChildWindowAt(HWND window, int index) {
  HWND child = GetWindow(window, GW_CHILD);
  for (int i = 0; child != nullptr && i < index; ++i) child = GetWindow(child, GW_HWNDNEXT);
  return child;
}

namespace {

// A bitmap's rows as 32-bit pixels from the top; empty when unreadable.
std::vector<DWORD> Pixels(HBITMAP bitmap, int width, int height) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format,
                             DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != height) pixels.clear();
  return pixels;
}

// A monochrome icon's mask is twice its height: the AND mask over the XOR
// mask. A set AND bit is transparent; otherwise the XOR bit is white or black.
std::vector<DWORD> MonochromePixels(HBITMAP mask, int width, int height) {
  const std::vector<DWORD> both = Pixels(mask, width, 2 * height);
  if (both.empty()) return both;
  std::vector<DWORD> pixels(both.size() / 2);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const bool transparent = (both[i] & 0xFFFFFF) != 0;
    const bool white = (both[i + pixels.size()] & 0xFFFFFF) != 0;
    pixels[i] = transparent ? 0x00000000 : white ? 0xFFFFFFFF : 0xFF000000;
  }
  return pixels;
}

}  // namespace

bool GetIconPicture(HICON icon, IconPicture* picture) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return false;
  BITMAP shape{};
  GetObjectA(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof shape, &shape);
  const int width = shape.bmWidth;
  const int height = info.hbmColor != nullptr ? shape.bmHeight : shape.bmHeight / 2;
  std::vector<DWORD>& pixels = iconPixels[icon];
  pixels = info.hbmColor != nullptr ? Pixels(info.hbmColor, width, height)
                                    : MonochromePixels(info.hbmMask, width, height);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  if (pixels.empty()) return false;
  *picture = IconPicture{width, height, pixels.data()};
  return true;
}

bool GetFontFacts(HFONT font, LOGFONTA* facts) {
  return GetObjectA(font != nullptr ? font : GetStockObject(SYSTEM_FONT), sizeof *facts, facts) ==
         sizeof *facts;
}
