// Windows: the program's pictures become icons of the system when they are
// registered, and LoadIconA finds them by number before it asks the system.
#include <map>
#include <vector>

#include "platform/window/window.h"

namespace {

std::map<WORD, HICON> registeredIcons;

}  // namespace

// The pixels, 0xAARRGGBB, are in memory the system's 32-bit colour rows
// (blue, green, red, alpha); the AND mask stays clear, alpha decides.
BOOL RegisterIconResource(WORD id, int width, int height, const DWORD* argbPixels) {
  if (width <= 0 || height <= 0 || argbPixels == nullptr) return FALSE;
  const size_t maskRowBytes = static_cast<size_t>((width + 15) / 16 * 2);
  const std::vector<BYTE> andMask(maskRowBytes * static_cast<size_t>(height), 0);
  const HICON icon = CreateIcon(GetModuleHandleA(nullptr), width, height, 1, 32, andMask.data(),
                                reinterpret_cast<const BYTE*>(argbPixels));
  if (icon == nullptr) return FALSE;
  if (const auto old = registeredIcons.find(id); old != registeredIcons.end()) {
    DestroyIcon(old->second);
  }
  registeredIcons[id] = icon;
  return TRUE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (IS_INTRESOURCE(name)) {
    const auto found = registeredIcons.find(LOWORD(reinterpret_cast<ULONG_PTR>(name)));
    if (found != registeredIcons.end()) return found->second;
  }
  return WindowsLoadIconA(instance, name);
}
