// Records what the screen shows as an animated GIF (TAHLOS_RECORD), frame by
// frame with the clock's delays. The host tells it, before time passes, how
// long the picture as it stands will stay; a frame is taken when the picture
// changed and at least kMinFrameMs of clock time have passed since the last
// one. Frames are encoded as they come and only their changed rectangle is
// stored, unchanged pixels in it transparent, so memory stays at two screens
// (and a byte a frame) whatever the length of the show. The palette most
// frames show is the global colour table, a frame with another has its own
// (a file is copied so at the end, gif_tables.h, or rewritten so where it is
// written into; a device or a pipe keeps the palette of the start as the
// global table). The mouse cursor is not
// recorded.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/graph.h"
#include "platform/io/temp_file.h"

struct GifFileType;

namespace tahlos {

class Recorder {
 public:
  static constexpr uint32_t kMinFrameMs = 40;

  // Nothing is written until the first Observe; the file appears complete
  // at Finish (written beside it and renamed into place, unless it is a
  // device or a pipe).
  explicit Recorder(std::string path);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The picture the kernel holds at now_ms stands until until_ms.
  void Observe(uint32_t now_ms, uint32_t until_ms, const Kernel& k);
  // The clock has reached now_ms (the wait after Observe is over).
  void Passed(uint32_t now_ms) { observed_ms_ = std::max(observed_ms_, now_ms); }
  // The run ends at now_ms with the kernel's picture: writes the last frames
  // and closes the file. False when the recording failed at any point;
  // Error() says why.
  bool Finish(uint32_t now_ms, const Kernel& k);
  // The same, when the kernel is no longer there: the run ends at the last
  // time observed or passed, with the last picture observed.
  bool FinishAsObserved();

  bool Finished() const { return finished_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  using Palette = std::array<uint8_t, 16>;  // EGA colour numbers
  struct Frame {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint8_t> pixels;
    Palette palette{};
    bool transparent = false;
    uint32_t at_ms = 0;
  };

  void Start(uint32_t now_ms, const Kernel& k);
  void Capture(uint32_t at_ms, const Kernel& k);
  void Emit(const Frame& frame, uint32_t until_ms);
  // colours: whether the frame's pixels need its palette (an empty frame's do not).
  void PutFrame(const Frame& frame, uint32_t delay_cs, bool colours = true);
  void NoteColours(const Palette& palette, bool colours);
  // The file written again with the palette most frames show as its global
  // table; false (the file as it was) when that is the start's or it fails.
  bool MoveGlobalTable();
  bool RewriteInPlace(const std::function<bool(std::FILE* in, std::FILE* out)>& move);
  void Abandon();
  bool Check(int gif_result, const char* what);
  bool Close(uint32_t end_ms);

  std::string path_;
  TempFile temp_;  // what a file is written to until it is whole
  std::string written_into_;  // or the regular file written into, by its path
  std::FILE* file_ = nullptr;
  GifFileType* gif_ = nullptr;
  int write_errno_ = 0;  // the system's reason for a failed write
  bool started_ = false;
  bool finished_ = false;
  std::string error_;

  Palette global_{};
  std::vector<Palette> palettes_;      // the palettes frames showed, the first global_
  std::vector<uint8_t> frame_colours_;  // each frame's among them, or kAnyColours
  bool palettes_kept_ = true;          // false past as many palettes as a byte tells
  std::vector<uint8_t> shown_;  // what the GIF shows, as indices into shown_palette_
  Palette shown_palette_{};
  uint64_t seen_pixels_ = 0;    // the kernel's pixel count when shown_ was last compared
  Frame pending_;               // taken, written once its delay is known
  uint32_t last_ms_ = 0;
  uint32_t observed_ms_ = 0;    // the latest clock time seen

  friend int RecorderWrite(GifFileType*, const unsigned char*, int);
};

}  // namespace tahlos
