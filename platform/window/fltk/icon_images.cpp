/*
 * Turns the core's icon pictures into FLTK images, one plain and one greyed per icon, and caches
 * both by handle. Each lookup reads the core's picture again and compares it with the cached copy,
 * so the images are rebuilt only when size or pixels differ.
 */
#include "platform/window/fltk/icon_images.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/window/fltk/x_display.h"
#include "platform/window/renderer.h"

namespace {

struct ScreenIcon {
  std::vector<DWORD> argb;  // the core's picture the images were made from
  int width = 0;
  int height = 0;
  // The plain image draws from these bytes without copying them, so they must outlive it and stay
  // in place.
  std::vector<unsigned char> rgba;
  std::unique_ptr<Fl_RGB_Image> image;
  std::unique_ptr<Fl_Image> greyedImage;
};

std::map<HICON, ScreenIcon> screenIcons;

void MakeImages(ScreenIcon& icon, const IconPicture& picture) {
  icon.argb.assign(picture.argb, picture.argb + static_cast<size_t>(picture.width) * picture.height);
  icon.width = picture.width;
  icon.height = picture.height;
  icon.rgba.resize(static_cast<size_t>(picture.width) * picture.height * 4);
  for (size_t i = 0; i < icon.rgba.size() / 4; ++i) {
    const DWORD pixel = picture.argb[i];
    // Alpha moves from the top byte to the end: 0x80FF4020 becomes FF 40 20 80.
    icon.rgba[i * 4 + 0] = static_cast<unsigned char>(pixel >> 16);
    icon.rgba[i * 4 + 1] = static_cast<unsigned char>(pixel >> 8);
    icon.rgba[i * 4 + 2] = static_cast<unsigned char>(pixel);
    icon.rgba[i * 4 + 3] = static_cast<unsigned char>(pixel >> 24);
  }
  icon.image = std::make_unique<Fl_RGB_Image>(icon.rgba.data(), picture.width, picture.height, 4);
  icon.greyedImage.reset(icon.image->copy());
  icon.greyedImage->inactive();
}

}  // namespace

Fl_Image* IconImage(HICON icon, bool greyed) {
  IconPicture picture{};
  if (icon == nullptr || !GetIconPicture(icon, &picture) || picture.width <= 0 ||
      picture.height <= 0) {
    return nullptr;
  }
  // A handle may come back for another picture once its icon is gone.
  ScreenIcon& screenIcon = screenIcons[icon];
  // A new entry has width 0 and so never matches. Equal sizes are checked first, which keeps the
  // pixel comparison within the picture.
  if (screenIcon.width != picture.width || screenIcon.height != picture.height ||
      !std::equal(screenIcon.argb.begin(), screenIcon.argb.end(), picture.argb)) {
    MakeImages(screenIcon, picture);
  }
  return greyed ? screenIcon.greyedImage.get() : screenIcon.image.get();
}
