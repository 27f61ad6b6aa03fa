/*
 * Decodes a whole GIF with giflib and replays it onto one canvas, so that tests can compare what a
 * viewer would see at each frame. ReadGif loads everything first, then for each image takes its
 * timing and colour table, paints its pixels over the canvas, stores the frame and calls the
 * callback. Frames are appended to the movie, so callers pass an empty one. The time sums work on
 * the stored frame delays.
 */
#include "gif_reader.h"

#include <gif_lib.h>

#include <memory>

namespace tahlos::test {

int GifMovie::TotalCs() const { return StartCs(frames.size()); }

// Adds the delays of the frames before i: with delays of 100 and 50, frame 1 starts at 100. An i
// past the end gives the total, which is how TotalCs gets its result.
int GifMovie::StartCs(size_t i) const {
  int cs = 0;
  for (size_t k = 0; k < i && k < frames.size(); ++k) cs += frames[k].delay_cs;
  return cs;
}

namespace {

// Lets unique_ptr close the file on every return path; it does not call this for a null pointer.
struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// Without a map the result is empty, and ReadGif then skips every pixel, as no index is below a
// size of 0.
std::vector<uint32_t> Colours(const ColorMapObject* map) {
  std::vector<uint32_t> colours;
  if (map == nullptr) return colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    const GifColorType& c = map->Colors[i];
    colours.push_back(uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue);
  }
  return colours;
}

}  // namespace

bool ReadGif(const std::string& path, GifMovie* movie, std::string* error,
             const std::function<void(size_t, const std::vector<uint32_t>&)>& each) {
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &code));
  if (!gif || DGifSlurp(gif.get()) != GIF_OK) {
    // When the open fails there is no gif and the reason is in code already; when decoding fails
    // it has to be fetched from the gif. GifErrorString gives null for a code it does not know,
    // hence the fallback text.
    if (gif) code = gif->Error;
    *error = path + ": " + (GifErrorString(code) ? GifErrorString(code) : "cannot decode");
    return false;
  }
  movie->width = gif->SWidth;
  movie->height = gif->SHeight;
  movie->canvas.assign(static_cast<size_t>(movie->width) * movie->height, 0);
  const std::vector<uint32_t> global = Colours(gif->SColorMap);
  for (int n = 0; n < gif->ImageCount; ++n) {
    const SavedImage& image = gif->SavedImages[n];
    GraphicsControlBlock control{};
    // An image without a control block leaves these values as they are. Left at 0, the transparent
    // index would make colour 0 disappear from such an image.
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif.get(), n, &control);
    GifFrame frame;
    frame.x = image.ImageDesc.Left;
    frame.y = image.ImageDesc.Top;
    frame.w = image.ImageDesc.Width;
    frame.h = image.ImageDesc.Height;
    frame.delay_cs = control.DelayTime;
    frame.local_map = image.ImageDesc.ColorMap != nullptr;
    frame.map = frame.local_map ? Colours(image.ImageDesc.ColorMap) : global;
    for (int y = 0; y < frame.h; ++y) {
      for (int x = 0; x < frame.w; ++x) {
        const int index = image.RasterBits[y * frame.w + x];
        // A transparent pixel keeps what earlier frames painted there.
        if (index == control.TransparentColor) continue;
        const int cx = frame.x + x, cy = frame.y + y;
        // Pixels outside the canvas and indices outside the colour table are dropped, so a
        // malformed image cannot write or read past the vectors.
        if (cx >= movie->width || cy >= movie->height || index >= static_cast<int>(frame.map.size())) continue;
        movie->canvas[static_cast<size_t>(cy) * movie->width + cx] = frame.map[index];
      }
    }
    movie->frames.push_back(std::move(frame));
    // The canvas is passed by reference and the next frame paints over it, so a callback that
    // wants to keep it must copy it.
    if (each) each(movie->frames.size() - 1, movie->canvas);
  }
  return true;
}

}  // namespace tahlos::test
