// Screenshots: the framebuffer as an 8-bit paletted PNG, with the palette in
// force (16 entries as RGB).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kernel/graph.h"

namespace tahlos {

// Writes the picture to a temporary file beside path and renames it into
// place, so a half-written picture never stands. On failure returns false,
// leaves nothing behind and, when error is given, says why.
bool WritePng(const std::string& path, const Kernel& k, std::string* error = nullptr);

// A paletted picture as read back (for tests and golden images).
struct PalettedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // palette indices, row by row
  std::vector<Rgb> palette;
};

// Reads an 8-bit paletted PNG; on failure returns false and says why.
bool ReadPng(const std::string& path, PalettedImage* image, std::string* error = nullptr);

}  // namespace tahlos
