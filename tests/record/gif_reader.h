// Reads an animated GIF back as a viewer shows it: each frame drawn over the
// canvas left by the one before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tahlos::test {

struct GifFrame {
  int x = 0, y = 0, w = 0, h = 0;
  int delay_cs = 0;
  bool local_map = false;
  std::vector<uint32_t> map;  // the colour map in force, 0xRRGGBB
};

struct GifMovie {
  int width = 0, height = 0;
  std::vector<GifFrame> frames;
  std::vector<uint32_t> canvas;  // after the last frame, 0xRRGGBB per pixel
  int TotalCs() const;
  // Centiseconds from the start to the start of frame i.
  int StartCs(size_t i) const;
};

// Decodes the file; `each` sees the canvas after every frame. On failure
// returns false and says why.
bool ReadGif(const std::string& path, GifMovie* movie, std::string* error,
             const std::function<void(size_t, const std::vector<uint32_t>&)>& each = {});

}  // namespace tahlos::test
