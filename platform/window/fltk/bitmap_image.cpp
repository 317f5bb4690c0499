#include "platform/window/fltk/bitmap_image.h"

#include "platform/window/renderer.h"

void ScreenBitmap::Take(HBITMAP bitmap) {
  image_.reset();
  BitmapPicture picture{};
  if (bitmap == nullptr || !GetBitmapPicture(bitmap, &picture)) {
    rgb_.clear();
    return;
  }
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  rgb_.resize(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const DWORD pixel = picture.rgb[i];
    rgb_[i * 3 + 0] = static_cast<unsigned char>(pixel >> 16);
    rgb_[i * 3 + 1] = static_cast<unsigned char>(pixel >> 8);
    rgb_[i * 3 + 2] = static_cast<unsigned char>(pixel);
  }
  image_ = std::make_unique<Fl_RGB_Image>(rgb_.data(), picture.width, picture.height, 3);
}
