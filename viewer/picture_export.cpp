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

// Every picture's bytes go through a file of our own, so that a write that
// fails is seen and named.
struct OutputFile {
  std::FILE* file;
  int error;
};

bool WriteBytes(OutputFile* target, const void* data, std::size_t length) {
  if (std::fwrite(data, 1, length, target->file) != length) {
    target->error = errno;
    return false;
  }
  return true;
}

void WritePngBytes(png_structp png, png_bytep data, png_size_t length) {
  if (!WriteBytes(static_cast<OutputFile*>(png_get_io_ptr(png)), data, length)) {
    png_error(png, "write");
  }
}
void FlushPngBytes(png_structp) {}

// The libpng calls alone. libpng reports an error by a longjmp back to the
// setjmp here, which would skip any destructor: every local is trivially
// destructible, and the row buffer is the caller's.
bool EncodePng(png_structp png, png_infop info, OutputFile* target, const unsigned char* data,
               int width, int height, int stride, png_byte* row) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_write_fn(png, target, WritePngBytes, FlushPngBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kPngCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const auto* pixels =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      row[x * 3 + 0] = static_cast<png_byte>(pixels[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(pixels[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(pixels[x]);
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

// Flushes and closes `file`: false, with the system's reason, when either
// fails (a full disk, a quota, a network file system that reports at close).
bool ClosedWhole(std::FILE* file, int* error) {
  const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
  *error = errno;
  const bool closed = std::fclose(file) == 0;
  if (flushed && !closed) {
    *error = errno;
  }
  return flushed && closed;
}

std::string NotWrittenWhole(const char* path, int error) {
  return std::string(path) + ": the file could not be written whole: " + std::strerror(error);
}

// libpng prints its errors itself unless given a handler; ours only returns
// to EncodePng's setjmp, so the one line said is the program's.
[[noreturn]] void QuietPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietPngWarning(png_structp, png_const_charp) {}

// The image surface's 0x00RRGGBB pixels as an 8-bit RGB PNG file.
bool WritePng(cairo_surface_t* surface, const char* path, std::string* problem) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  OutputFile target{std::fopen(path, "wb"), 0};
  if (target.file == nullptr) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietPngError,
                                            QuietPngWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  const bool encoded =
      info != nullptr && EncodePng(png, info, &target, cairo_image_surface_get_data(surface),
                                   width, height, cairo_image_surface_get_stride(surface),
                                   row.data());
  png_destroy_write_struct(&png, &info);
  int error = 0;
  const bool closed = ClosedWhole(target.file, &error);
  if (target.error != 0) {
    *problem = NotWrittenWhole(path, target.error);
    return false;
  }
  if (!encoded) {
    *problem = std::string(path) + ": the file could not be written";
    return false;
  }
  if (!closed) {
    *problem = NotWrittenWhole(path, error);
    return false;
  }
  return true;
}

cairo_status_t WriteVectorBytes(void* closure, const unsigned char* data, unsigned int length) {
  return WriteBytes(static_cast<OutputFile*>(closure), data, length) ? CAIRO_STATUS_SUCCESS
                                                                     : CAIRO_STATUS_WRITE_ERROR;
}

cairo_surface_t* VectorSurface(OutputFile* target, PictureFormat format, int width, int height) {
  return format == PictureFormat::Svg
             ? cairo_svg_surface_create_for_stream(WriteVectorBytes, target, width, height)
             : cairo_pdf_surface_create_for_stream(WriteVectorBytes, target, width, height);
}

bool WriteVector(const char* path, PictureFormat format, int width, int height,
                 const Drawing& drawing, std::string* problem) {
  OutputFile target{std::fopen(path, "wb"), 0};
  if (target.file == nullptr) {
    *problem = std::string(path) + ": " + std::strerror(errno);
    return false;
  }
  cairo_surface_t* surface = VectorSurface(&target, format, width, height);
  cairo_t* cairo = cairo_create(surface);
  drawing(cairo);
  cairo_status_t status = cairo_status(cairo);
  cairo_destroy(cairo);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_status(surface);
  }
  cairo_surface_destroy(surface);
  int error = 0;
  const bool closed = ClosedWhole(target.file, &error);
  if (target.error != 0) {
    *problem = NotWrittenWhole(path, target.error);
    return false;
  }
  if (status != CAIRO_STATUS_SUCCESS) {
    *problem = std::string(path) + ": " + cairo_status_to_string(status);
    return false;
  }
  if (!closed) {
    *problem = NotWrittenWhole(path, error);
    return false;
  }
  return true;
}

}  // namespace

bool WritePicture(const char* path, PictureFormat format, int width, int height,
                  const Drawing& drawing, std::string* problem) {
  if (format != PictureFormat::Png) {
    return WriteVector(path, format, width, height, drawing, problem);
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cairo = cairo_create(surface);
  drawing(cairo);
  cairo_destroy(cairo);
  const bool written = WritePng(surface, path, problem);
  cairo_surface_destroy(surface);
  return written;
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
