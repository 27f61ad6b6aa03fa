/*
 * Streams a GIF from one file to another block by block, putting new colour tables in place of the
 * old ones and passing everything else through. Copier moves the bytes, and a false from it ends
 * the whole copy, leaving the output incomplete. Frames are counted in the order of their image
 * descriptors, so the caller's lookup must use the same numbering.
 */
#include "platform/record/gif_tables.h"

#include <vector>

namespace tahlos {

namespace {

constexpr uint8_t kTableFlag = 0x80;
constexpr uint8_t kTableSize = 4;  // 2^(4+1) = 32 entries
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImage = 0x2C;
constexpr uint8_t kTrailer = 0x3B;

class Copier {
 public:
  Copier(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

  bool Read(void* to, size_t n) { return std::fread(to, 1, n, in_) == n; }
  bool Write(const void* from, size_t n) { return std::fwrite(from, 1, n, out_) == n; }
  bool Copy(size_t n) {
    buf_.resize(n);
    return Read(buf_.data(), n) && Write(buf_.data(), n);
  }
  // Data sub-blocks up to and with the empty one.
  bool CopyBlocks() {
    for (;;) {
      uint8_t size = 0;
      if (!Read(&size, 1) || !Write(&size, 1)) return false;
      if (size == 0) return true;
      if (!Copy(size)) return false;
    }
  }

 private:
  std::FILE* in_;
  std::FILE* out_;
  std::vector<uint8_t> buf_;
};

// A block without a table passes too, since its size bits then describe nothing.
bool OurTableSize(uint8_t packed) { return (packed & kTableFlag) == 0 || (packed & 7) == kTableSize; }

}  // namespace

bool MoveColourTables(std::FILE* in, std::FILE* out, const GifColours& global,
                      const std::function<const GifColours*(size_t frame)>& local) {
  Copier c(in, out);
  uint8_t head[13];  // signature, version, the logical screen
  if (!c.Read(head, sizeof head) || (head[10] & kTableFlag) == 0 || !OurTableSize(head[10])) return false;
  GifColours old{};
  // The old global table is read only to step over it; the new one takes its 96 bytes.
  if (!c.Write(head, sizeof head) || !c.Read(old.data(), old.size()) || !c.Write(global.data(), global.size()))
    return false;
  for (size_t frame = 0;;) {
    uint8_t kind = 0;
    if (!c.Read(&kind, 1) || !c.Write(&kind, 1)) return false;
    if (kind == kTrailer) return true;
    if (kind == kExtension) {
      if (!c.Copy(1) || !c.CopyBlocks()) return false;
    } else if (kind == kImage) {
      uint8_t desc[9];
      if (!c.Read(desc, sizeof desc) || !OurTableSize(desc[8])) return false;
      if (desc[8] & kTableFlag) {
        GifColours skipped{};
        if (!c.Read(skipped.data(), skipped.size())) return false;
      }
      const GifColours* own = local(frame++);
      // Only the flag and size bits change, the interlace and sort bits stay: 0x00 with an own
      // table becomes 0x84, and 0x84 without one becomes 0x00.
      desc[8] = static_cast<uint8_t>(own != nullptr ? (desc[8] & ~7) | kTableFlag | kTableSize : desc[8] & ~(kTableFlag | 7));
      if (!c.Write(desc, sizeof desc) || (own != nullptr && !c.Write(own->data(), own->size()))) return false;
      if (!c.Copy(1) || !c.CopyBlocks()) return false;  // the LZW code size, the pixels
    } else {
      return false;
    }
  }
}

}  // namespace tahlos
