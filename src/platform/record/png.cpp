/*
 * Writes the screen as a paletted PNG and reads such pictures back through libpng. WritePng and
 * ReadPng deal with the path and the message, while Encode and Decode hold the libpng calls. A
 * libpng error runs OnPngError, which stores the text in the caller's string and jumps back to the
 * setjmp in Encode or Decode, where the structs are freed and false is returned.
 */
#include "platform/record/png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/io/temp_file.h"

namespace tahlos {

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void Say(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
}

// libpng reports failures by longjmp; keep its message for the caller.
void OnPngError(png_structp png, png_const_charp message) {
  auto* why = static_cast<std::string*>(png_get_error_ptr(png));
  if (why != nullptr) *why = message;
  png_longjmp(png, 1);
}

// Warnings are dropped; without a handler libpng would print them to stderr.
void OnPngWarning(png_structp, png_const_charp) {}

// Everything that touches libpng between setjmp and the end, kept free of
// objects with destructors.
bool Encode(FILE* f, const Kernel& k, std::string* why) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, why, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // png and info are set before setjmp and left alone until a jump, so both still hold their
  // values when one lands here.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kScreenW, kScreenH, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const std::array<Rgb, 16> rgb = k.PaletteRgb();
  png_color colors[16];
  for (int i = 0; i < 16; ++i) colors[i] = {rgb[i].r, rgb[i].g, rgb[i].b};
  png_set_PLTE(png, info, colors, 16);
  png_write_info(png, info);
  for (int y = 0; y < kScreenH; ++y) {
    png_write_row(png, k.Pixels() + y * kScreenW);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool Decode(FILE* f, PalettedImage* image, std::string* why) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, why, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  // The row reads below rely on one byte a pixel: an RGB row would take 3 * width bytes and run
  // past its row in pixels.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
    if (why != nullptr) *why = "not an 8-bit paletted picture";
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  image->width = static_cast<int>(png_get_image_width(png, info));
  image->height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colors = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colors, &count);
  image->palette.resize(count);
  for (int i = 0; i < count; ++i) image->palette[i] = {colors[i].red, colors[i].green, colors[i].blue};
  image->pixels.resize(static_cast<size_t>(image->width) * image->height);
  for (int y = 0; y < image->height; ++y) {
    png_read_row(png, image->pixels.data() + static_cast<size_t>(y) * image->width, nullptr);
  }
  // Reads on to the closing chunk, so damage found after the last row is an error too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Kernel& k, std::string* error) {
  std::string why;
  const bool written = WriteWhole(
      path,
      [&k](FILE* f, std::string& encoding) {
        // Stands as the reason when Encode fails before libpng has given a message.
        encoding = "cannot encode the picture";
        return Encode(f, k, &encoding);
      },
      why);
  if (!written) Say(error, path + ": " + why);
  return written;
}

bool ReadPng(const std::string& path, PalettedImage* image, std::string* error) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    Say(error, path + ": " + std::strerror(errno));
    return false;
  }
  std::string why = "cannot decode the picture";
  // A failure may come after the size or some rows are stored, so image counts only when this is
  // true.
  if (!Decode(f.get(), image, &why)) {
    Say(error, path + ": " + why);
    return false;
  }
  return true;
}

}  // namespace tahlos
