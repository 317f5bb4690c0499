// Cairo surfaces for each kind of output; the drawing is the same for all.
#include "viewer/picture_export.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Measured on plots of 800 x 500: level 2 without row filters writes them in
// a third of the time of libpng's defaults, at 1.5 times their size.
constexpr int kPngCompressionLevel = 2;

// Owns the open file and libpng's two structs for one call of WritePng, so every return there,
// early or late, frees them. The structs go before the file they write to. Members still null are
// passed over.
struct PngWriting {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriting() {
    png_destroy_write_struct(&png, &info);
    if (file != nullptr) {
      std::fclose(file);
    }
  }
};

// The image surface's 0x00RRGGBB pixels as an 8-bit RGB PNG file.
bool WritePng(cairo_surface_t* surface, const char* path, std::string* problem) {
  // Drawing that cairo still holds back must reach the pixel memory before that memory is read.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  PngWriting writing;
  writing.file = std::fopen(path, "wb");
  if (writing.file == nullptr) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  writing.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  writing.info = writing.png != nullptr ? png_create_info_struct(writing.png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns non-zero: a failure
  // in the png calls below ends in this branch. The null test comes first because png_jmpbuf needs
  // a valid `png`.
  if (writing.info == nullptr || setjmp(png_jmpbuf(writing.png))) {
    *problem = std::string(path) + ": the file could not be written";
    return false;
  }
  png_init_io(writing.png, writing.file);
  png_set_IHDR(writing.png, writing.info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(writing.png, kPngCompressionLevel);
  png_set_filter(writing.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(writing.png, writing.info);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    // The stride is in bytes and may be larger than width * 4, so each row's start is computed
    // from it instead of running on from the row before.
    const auto* pixels =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      // Shifting the whole 32-bit value gives the channels whatever the machine's byte order:
      // 0x00336699 becomes the bytes 0x33, 0x66, 0x99. The cast drops the higher bits.
      row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>(pixels[x] >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(pixels[x] >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(pixels[x]);
    }
    png_write_row(writing.png, row.data());
  }
  png_write_end(writing.png, nullptr);
  // stdio buffers what libpng writes, so a full disk may show only when the buffer is flushed;
  // without this test a cut-off file could pass as written.
  if (std::fflush(writing.file) != 0 || std::ferror(writing.file) != 0) {
    *problem = std::string(path) + ": the file could not be written whole: " + std::strerror(errno);
    return false;
  }
  // Closed by hand because closing can fail too and the destructor could not report it. `file` is
  // then set to null so that the destructor does not close it a second time.
  const int closed = std::fclose(writing.file);
  writing.file = nullptr;
  if (closed != 0) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// cairo hands back a surface in an error state, not null, when it cannot create one, so the caller
// asks for its status. Width and height are points in these formats, one for each pixel of the
// PNG.
cairo_surface_t* VectorSurface(const char* path, PictureFormat format, int width, int height) {
  return format == PictureFormat::Svg ? cairo_svg_surface_create(path, width, height)
                                      : cairo_pdf_surface_create(path, width, height);
}

// Takes over both objects and destroys them whatever the outcome. The context's status has to be
// read before it is destroyed, the surface's only after cairo_surface_finish, which writes the
// rest of the file and can itself fail. An error of the context is reported ahead of one of the
// surface.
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

// A PNG is drawn in memory and then encoded; SVG and PDF surfaces are bound to `path` from their
// creation. `problem` is written only when the result is false, and must not be null then.
bool WritePicture(const char* path, PictureFormat format, int width, int height,
                  const Drawing& drawing, std::string* problem) {
  if (format == PictureFormat::Png) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cairo = cairo_create(surface);
    drawing(cairo);
    cairo_destroy(cairo);
    const bool written = WritePng(surface, path, problem);
    cairo_surface_destroy(surface);
    return written;
  }
  cairo_surface_t* surface = VectorSurface(path, format, width, height);
  // Tested before drawing, so that `drawing` is not run for a surface that could not be created.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    *problem = std::string(path) + ": the file could not be written";
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cairo = cairo_create(surface);
  drawing(cairo);
  return Finish(surface, cairo, path, problem);
}

// The result has width x height entries even when cairo could not make the surface: `data` is then
// null, the loop does not run and the pixels stay 0, which is black.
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
    // Copied row by row because the vector has no padding between rows, while the surface may have
    // some.
    std::memcpy(pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width),
                data + static_cast<std::ptrdiff_t>(row) * stride,
                static_cast<std::size_t>(width) * sizeof(DWORD));
  }
  cairo_surface_destroy(surface);
  return pixels;
}
