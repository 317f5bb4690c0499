// Cairo surfaces for each kind of output; the drawing is the same for all.
#include "viewer/picture_export.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cstring>

namespace {

cairo_surface_t* VectorSurface(const char* path, PictureFormat format, int width, int height) {
  return format == PictureFormat::Svg ? cairo_svg_surface_create(path, width, height)
                                      : cairo_pdf_surface_create(path, width, height);
}

bool Finish(cairo_surface_t* surface, cairo_t* cairo, const char* path, std::string* problem) {
  cairo_status_t status = cairo_status(cairo);
  cairo_destroy(cairo);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    *problem = std::string(path) + ": " + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace

bool WritePicture(const char* path, PictureFormat format, int width, int height,
                  const Drawing& drawing, std::string* problem) {
  if (format == PictureFormat::Png) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    drawing(cairo);
    cairo_destroy(cairo);
    const cairo_status_t status = cairo_surface_write_to_png(surface, path);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      *problem = std::string(path) + ": " +
                 (status == CAIRO_STATUS_WRITE_ERROR ? "the file could not be written"
                                                     : cairo_status_to_string(status));
      return false;
    }
    return true;
  }
  cairo_surface_t* surface = VectorSurface(path, format, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *problem = std::string(path) + ": the file could not be written";
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cairo = cairo_create(surface);
  drawing(cairo);
  return Finish(surface, cairo, path, problem);
}

std::vector<DWORD> RenderPixels(int width, int height, const Drawing& drawing) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cairo = cairo_create(surface);
  drawing(cairo);
  cairo_destroy(cairo);
  cairo_surface_flush(surface);
  std::vector<DWORD> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; data != nullptr && row < height; ++row) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width),
                data + static_cast<std::ptrdiff_t>(row) * stride,
                static_cast<std::size_t>(width) * sizeof(DWORD));
  }
  cairo_surface_destroy(surface);
  return pixels;
}
