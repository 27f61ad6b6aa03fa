/*
 * Turns the pictures of a running kernel into GIF frames and writes them through giflib. The first
 * Observe opens the output and holds the whole screen as pending_; later ones compare the kernel's
 * pixels with shown_ and cut out what changed. A frame's delay is known only when the next one
 * comes, so Capture emits pending_ before putting the new frame there, and Close emits the last. A
 * failure sets error_, after which nothing more is recorded. The colour tables are moved only once
 * the file is closed.
 */
#include "platform/record/recorder.h"

#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>

#include "platform/io/files.h"
#include "platform/record/gif_tables.h"

namespace tahlos {

namespace {

constexpr int kPixelsOnScreen = kScreenW * kScreenH;
// Colour maps hold the 16 palette entries and one transparent index.
constexpr int kMapSize = 32;
// The first index after the 16 colours; CutOut masks changed pixels to 0..15, so none can become
// transparent by chance.
constexpr int kTransparent = 16;
constexpr uint32_t kMaxDelayCs = 65535;
constexpr uint8_t kAnyColours = 255;

struct Box {
  int x1 = kScreenW, y1 = kScreenH, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < 0; }
};

// Applied to clock times, not to lengths, so rounding does not add up: frames at 0, 45 and 90 ms
// become 0, 4 and 9, giving delays of 4 and 5, where two lengths of 45 ms would give 4 and 4.
uint32_t Centiseconds(uint32_t ms) { return ms / 10; }

// Which pixels look different: same[a][b] when index a under the shown
// palette has the colour of index b under the current one.
struct Looks {
  std::array<std::array<bool, 16>, 16> same{};
  Looks(const std::array<uint8_t, 16>& shown, const std::array<uint8_t, 16>& current) {
    for (int a = 0; a < 16; ++a)
      for (int b = 0; b < 16; ++b) same[a][b] = shown[a] == current[b];
  }
  bool operator()(uint8_t shown, uint8_t current) const { return !same[shown & 15][current & 15]; }
};

// Under an unchanged palette a pixel looks different when its index does.
struct Indices {
  bool operator()(uint8_t shown, uint8_t current) const { return shown != current; }
};

// The bounding box of the pixels that differ. Rows that are byte for byte
// the same are skipped at once when only indices count.
template <typename Differ>
Box ChangedBox(const uint8_t* shown, const uint8_t* current, Differ differ) {
  constexpr bool kByIndex = std::is_same_v<Differ, Indices>;
  Box box;
  for (int y = 0; y < kScreenH; ++y) {
    const uint8_t* s = shown + y * kScreenW;
    const uint8_t* c = current + y * kScreenW;
    // Under another palette equal bytes can stand for different colours, so only Indices may skip
    // the row.
    if (kByIndex && std::memcmp(s, c, kScreenW) == 0) continue;
    int left = 0;
    while (left < kScreenW && !differ(s[left], c[left])) ++left;
    if (left == kScreenW) continue;
    box.y1 = std::min(box.y1, y);
    box.y2 = y;
    box.x1 = std::min(box.x1, left);
    int right = kScreenW - 1;
    while (right > box.x2 && !differ(s[right], c[right])) --right;
    box.x2 = std::max(box.x2, right);
  }
  return box;
}

// The changed rectangle as a frame's pixels, unchanged ones transparent.
template <typename Differ>
void CutOut(const uint8_t* shown, const uint8_t* current, const Box& box, Differ differ, uint8_t* out) {
  for (int y = box.y1; y <= box.y2; ++y) {
    const uint8_t* s = shown + y * kScreenW;
    const uint8_t* c = current + y * kScreenW;
    for (int x = box.x1; x <= box.x2; ++x) *out++ = differ(s[x], c[x]) ? (c[x] & 15) : kTransparent;
  }
}

std::array<uint8_t, 16> PaletteOf(const Kernel& k) {
  std::array<uint8_t, 16> palette{};
  for (int i = 0; i < 16; ++i) palette[i] = static_cast<uint8_t>(k.PaletteEntry(i));
  return palette;
}

GifColours ColoursOf(const std::array<uint8_t, 16>& palette) {
  GifColours colours{};
  for (int i = 0; i < 16; ++i) {
    const Rgb rgb = Kernel::EgaToRgb(palette[i]);
    colours[3 * i] = rgb.r;
    colours[3 * i + 1] = rgb.g;
    colours[3 * i + 2] = rgb.b;
  }
  return colours;
}

// The caller frees the map. 17 indices are needed and GIF tables are powers of two, hence 32.
ColorMapObject* MakeMap(const std::array<uint8_t, 16>& palette) {
  GifColorType colors[kMapSize] = {};
  for (int i = 0; i < 16; ++i) {
    const Rgb rgb = Kernel::EgaToRgb(palette[i]);
    colors[i] = {rgb.r, rgb.g, rgb.b};
  }
  return GifMakeMapObject(kMapSize, colors);
}

}  // namespace

// giflib's output: through our own file, so a failed write keeps the
// system's reason.
int RecorderWrite(GifFileType* gif, const unsigned char* data, int length) {
  auto* recorder = static_cast<Recorder*>(gif->UserData);
  // Cleared so that a short write that sets no errno is not given an older reason; only the first
  // failure is kept.
  errno = 0;
  const size_t written = std::fwrite(data, 1, static_cast<size_t>(length), recorder->file_);
  if (written != static_cast<size_t>(length) && recorder->write_errno_ == 0)
    recorder->write_errno_ = errno != 0 ? errno : EIO;
  return static_cast<int>(written);
}

Recorder::Recorder(std::string path) : path_(std::move(path)) {}

Recorder::~Recorder() {
  if (!finished_) FinishAsObserved();
}

// Turns a giflib failure into error_, preferring the system's reason to giflib's. After false,
// gif_ and file_ are null, so a caller must return at once.
bool Recorder::Check(int gif_result, const char* what) {
  if (gif_result != GIF_ERROR) return true;
  std::string reason = write_errno_ != 0 ? std::strerror(write_errno_) : what;
  if (write_errno_ == 0 && gif_ != nullptr) {
    if (const char* text = GifErrorString(gif_->Error)) reason += std::string(" (") + text + ")";
  }
  error_ = "cannot write '" + path_ + "': " + reason;
  Abandon();
  return false;
}

void Recorder::Abandon() {
  // Closing can still write the trailer through RecorderWrite, so file_ must stay open until this
  // is done.
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  temp_.Discard();
}

void Recorder::Start(uint32_t now_ms, const Kernel& k) {
  started_ = true;
  // A device or a pipe is written as it is; a file appears whole at the end.
  int error = 0;
  const int fd = OpenOutput(path_, temp_, error);
  if (fd >= 0 && (file_ = fdopen(fd, "wb")) == nullptr) error = errno;
  if (file_ == nullptr) {
    if (fd >= 0 && !temp_.Active()) ::close(fd);
    error_ = "cannot write '" + path_ + "': " + std::strerror(error);
    temp_.Discard();
    return;
  }
  if (temp_.Active()) {
    temp_.ReleaseFd();
  } else if (struct stat st {}; ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // A regular file written straight into is remembered by path, so that MoveGlobalTable can
    // rewrite it; for a device or a pipe this stays empty.
    written_into_ = FollowLinks(path_);
  }
  int gif_error = 0;
  gif_ = EGifOpen(this, RecorderWrite, &gif_error);
  if (!Check(gif_ ? GIF_OK : GIF_ERROR, "cannot start the GIF encoder")) return;

  global_ = PaletteOf(k);
  palettes_ = {global_};
  // The extensions below belong to GIF89a, and the version must be set before the screen
  // descriptor writes the header.
  EGifSetGifVersion(gif_, true);
  ColorMapObject* map = MakeMap(global_);
  const int put = EGifPutScreenDesc(gif_, kScreenW, kScreenH, 8, 0, map);
  GifFreeMapObject(map);
  if (!Check(put, "cannot write the screen descriptor")) return;
  // Loop for ever, as a picture in a page should.
  static const unsigned char kLoop[] = {1, 0, 0};
  // The chain must stop at the first failure, because Check has then closed gif_. In kLoop the 1
  // is the sub-block number and the two zeros are the loop count, 0 for no end.
  if (!Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE), "cannot write an extension") ||
      !Check(EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0"), "cannot write an extension") ||
      !Check(EGifPutExtensionBlock(gif_, 3, kLoop), "cannot write an extension") ||
      !Check(EGifPutExtensionTrailer(gif_), "cannot write an extension"))
    return;

  shown_.assign(k.Pixels(), k.Pixels() + kPixelsOnScreen);
  shown_palette_ = global_;
  seen_pixels_ = k.Work().pixels;
  // The first frame is the whole screen and opaque, since there is nothing under it for a
  // transparent pixel to show.
  pending_ = Frame{0, 0, kScreenW, kScreenH, shown_, global_, false, now_ms};
  last_ms_ = now_ms;
}

void Recorder::Observe(uint32_t now_ms, uint32_t until_ms, const Kernel& k) {
  if (finished_ || Failed()) return;
  observed_ms_ = std::max(observed_ms_, now_ms);
  if (!started_) {
    Start(now_ms, k);
    return;
  }
  // With the last frame at 100 ms, a picture standing from 110 to 200 is taken at 140. One
  // standing from 110 to 130 is passed over, and what it changed is found by a later comparison if
  // it is still there.
  const uint32_t at = std::max(now_ms, last_ms_ + kMinFrameMs);
  if (at >= until_ms) return;
  Capture(at, k);
}

void Recorder::Capture(uint32_t at_ms, const Kernel& k) {
  const Palette palette = PaletteOf(k);
  const bool same_palette = palette == shown_palette_;
  if (same_palette && k.Work().pixels == seen_pixels_) return;
  seen_pixels_ = k.Work().pixels;
  const uint8_t* current = k.Pixels();
  const Looks looks(shown_palette_, palette);
  const Box box = same_palette ? ChangedBox(shown_.data(), current, Indices{})
                               : ChangedBox(shown_.data(), current, looks);
  if (!box.Empty()) {
    Frame frame{box.x1, box.y1, box.x2 - box.x1 + 1, box.y2 - box.y1 + 1, {}, palette, true, at_ms};
    frame.pixels.resize(static_cast<size_t>(frame.w) * frame.h);
    if (same_palette) {
      CutOut(shown_.data(), current, box, Indices{}, frame.pixels.data());
    } else {
      CutOut(shown_.data(), current, box, looks, frame.pixels.data());
    }
    Emit(pending_, at_ms);
    pending_ = std::move(frame);
    last_ms_ = at_ms;
  }
  if (same_palette) {
    // Outside the box every index is the same already.
    if (!box.Empty())
      std::memcpy(&shown_[box.y1 * kScreenW], current + box.y1 * kScreenW, (box.y2 - box.y1 + 1) * kScreenW);
  } else {
    // Pixels that look the same may still have another index.
    std::memcpy(shown_.data(), current, kPixelsOnScreen);
  }
  // Taken over even without a new frame, because shown_ now holds indices under this palette.
  shown_palette_ = palette;
}

void Recorder::Emit(const Frame& frame, uint32_t until_ms) {
  if (Failed()) return;
  uint32_t delay = Centiseconds(until_ms) - Centiseconds(frame.at_ms);
  // A stand of 70000 centiseconds is written as 65535 and then one empty frame of 4465. That frame
  // is one transparent pixel under global_, so it carries no table of its own.
  PutFrame(frame, std::min(delay, kMaxDelayCs));
  // A longer stand than one frame can say goes on in empty frames.
  Frame rest{0, 0, 1, 1, {kTransparent}, global_, true, 0};
  for (delay -= std::min(delay, kMaxDelayCs); delay > 0 && !Failed(); delay -= std::min(delay, kMaxDelayCs))
    PutFrame(rest, std::min(delay, kMaxDelayCs), false);
}

// Called once for each image, in writing order: the position in frame_colours_ is the frame number
// MoveColourTables asks for.
void Recorder::NoteColours(const Palette& palette, bool colours) {
  if (!colours) {
    frame_colours_.push_back(kAnyColours);
    return;
  }
  const size_t known = static_cast<size_t>(std::find(palettes_.begin(), palettes_.end(), palette) - palettes_.begin());
  // Number 255 would read as kAnyColours, so the 256th palette ends the count for good and the
  // start's palette stays global.
  if (known == kAnyColours) palettes_kept_ = false;
  if (!palettes_kept_) return;
  if (known == palettes_.size()) palettes_.push_back(palette);
  frame_colours_.push_back(static_cast<uint8_t>(known));
}

namespace {

bool CopyAll(std::FILE* in, std::FILE* out) {
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;)
    if (std::fwrite(chunk, 1, n, out) != n) return false;
  return std::ferror(in) == 0;
}

}  // namespace

bool Recorder::MoveGlobalTable() {
  if (!palettes_kept_ || (!temp_.Active() && written_into_.empty())) return false;
  std::vector<size_t> frames(palettes_.size());
  for (uint8_t p : frame_colours_)
    if (p != kAnyColours) ++frames[p];
  // The strict comparison lets the earlier palette win a tie, so the start's is replaced only for
  // a real gain: counts of 3, 5 and 5 choose number 1.
  size_t most = 0;
  for (size_t p = 1; p < frames.size(); ++p)
    if (frames[p] > frames[most]) most = p;
  if (most == 0) return false;
  std::vector<GifColours> tables;
  for (const Palette& p : palettes_) tables.push_back(ColoursOf(p));
  const auto move = [&](std::FILE* in, std::FILE* out) {
    return MoveColourTables(in, out, tables[most], [&](size_t frame) -> const GifColours* {
      // Null leaves a frame on the global table: it shows that palette, or it is empty and needs
      // none.
      const uint8_t p = frame < frame_colours_.size() ? frame_colours_[frame] : kAnyColours;
      return p == kAnyColours || p == most ? nullptr : &tables[p];
    });
  };
  if (!temp_.Active()) return RewriteInPlace(move);
  struct stat st {};
  TempFile moved;
  // The second temporary has the same target and permission bits. temp_ is kept until the new
  // one's Commit succeeds, so on false Close can still commit temp_.
  if (::stat(temp_.Path().c_str(), &st) != 0 || moved.Create(temp_.Target(), st.st_mode & 07777) != 0) return false;
  std::FILE* in = std::fopen(temp_.Path().c_str(), "rbe");
  std::FILE* out = fdopen(moved.Fd(), "wb");
  if (out != nullptr) moved.ReleaseFd();
  bool ok = in != nullptr && out != nullptr && move(in, out);
  if (in != nullptr) std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) ok = false;
  if (!ok || moved.Commit() != 0) return false;
  temp_.Discard();
  return true;
}

// The recording is copied aside and moved back into the file; should that
// fail, the copy goes back as it was.
bool Recorder::RewriteInPlace(const std::function<bool(std::FILE* in, std::FILE* out)>& move) {
  std::FILE* copy = std::tmpfile();
  std::FILE* file = std::fopen(written_into_.c_str(), "r+be");
  const auto rewound = [&] { return std::fseek(copy, 0, SEEK_SET) == 0 && std::fseek(file, 0, SEEK_SET) == 0; };
  // The new file is shorter, as more frames lose their 96-byte table than gain one, so the old
  // tail is cut off where writing stopped.
  const auto cut = [&] { return std::fflush(file) == 0 && ::ftruncate(fileno(file), std::ftell(file)) == 0; };
  const bool copied = copy != nullptr && file != nullptr && CopyAll(file, copy) && rewound();
  if (copied && !(move(copy, file) && cut()) && rewound()) {
    CopyAll(copy, file);
    cut();
  }
  if (copy != nullptr) std::fclose(copy);
  if (file != nullptr) std::fclose(file);
  return false;  // nothing to commit
}

void Recorder::PutFrame(const Frame& frame, uint32_t delay_cs, bool colours) {
  NoteColours(frame.palette, colours);
  GraphicsControlBlock control{};
  // Each frame stays on the screen, which is what lets the next one's transparent pixels show it.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delay_cs);
  control.TransparentColor = frame.transparent ? kTransparent : NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (!Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension), "cannot write a frame")) return;
  ColorMapObject* local = frame.palette == global_ ? nullptr : MakeMap(frame.palette);
  const int put = EGifPutImageDesc(gif_, frame.x, frame.y, frame.w, frame.h, false, local);
  if (local != nullptr) GifFreeMapObject(local);
  if (!Check(put, "cannot write a frame")) return;
  std::vector<GifPixelType> row(static_cast<size_t>(frame.w));
  for (int y = 0; y < frame.h; ++y) {
    std::copy_n(frame.pixels.begin() + static_cast<ptrdiff_t>(y) * frame.w, frame.w, row.begin());
    if (!Check(EGifPutLine(gif_, row.data(), frame.w), "cannot write a frame")) return;
  }
}

bool Recorder::Finish(uint32_t now_ms, const Kernel& k) {
  if (finished_) return !Failed();
  // The last picture is taken at the end, even sooner than a frame time.
  if (started_ && !Failed()) Capture(std::max(now_ms, last_ms_), k);
  // last_ms_ is the lower limit, as an end before pending_ began would make the unsigned delay in
  // Emit wrap.
  return Close(std::max(now_ms, last_ms_));
}

bool Recorder::FinishAsObserved() {
  if (finished_) return !Failed();
  // The last frame can be later than the last time observed: an Observe at 110 may take its frame
  // at 140.
  return Close(std::max(observed_ms_, last_ms_));
}

bool Recorder::Close(uint32_t end_ms) {
  if (started_ && !Failed()) Emit(pending_, end_ms);
  finished_ = true;
  pending_ = Frame{};
  shown_ = std::vector<uint8_t>();
  if (!started_ || Failed()) return !Failed();
  int gif_error = 0;
  const int closed = EGifCloseFile(gif_, &gif_error);
  gif_ = nullptr;
  if (closed == GIF_ERROR && write_errno_ == 0) write_errno_ = EIO;
  errno = 0;
  // The last buffered bytes go out here, so a full disk may show only now.
  if (std::fclose(file_) != 0 && write_errno_ == 0) write_errno_ = errno != 0 ? errno : EIO;
  file_ = nullptr;
  // True from MoveGlobalTable means that its own copy is in place already; otherwise an active
  // temp_ is committed with the start's table.
  if (write_errno_ == 0 && !MoveGlobalTable() && temp_.Active()) write_errno_ = temp_.Commit();
  if (write_errno_ != 0) {
    error_ = "cannot write '" + path_ + "': " + std::strerror(write_errno_);
    temp_.Discard();
    return false;
  }
  return true;
}

}  // namespace tahlos
