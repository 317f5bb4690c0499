// A copy of one of the core's bitmaps as an FLTK image, for the statics that
// show it.
#pragma once

#include <FL/Fl_Image.H>

#include <memory>
#include <vector>

#include "platform/window/window.h"

class ScreenBitmap {
 public:
  // Copies the bitmap's pixels as they are now; NULL or a deleted bitmap
  // leaves nothing to draw.
  void Take(HBITMAP bitmap);
  // NULL when there is nothing to draw.
  Fl_RGB_Image* Image() const { return image_.get(); }

 private:
  std::vector<unsigned char> rgb_;
  std::unique_ptr<Fl_RGB_Image> image_;
};
