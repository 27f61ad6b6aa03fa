// Builds the kernel's font tables as C++ source:
//   fontgen OUT.cpp PSF_FONT JHF_DIR
// Font 0 comes from a PSF1 console font with a Unicode table: every byte of
// code page 852 is looked up by its Unicode value (iconv does the mapping),
// the PC symbols 1..31 and 127 through the table below. The stroked faces come
// from Hershey .jhf files; a face whose file is missing is written empty, and
// the kernel then falls back to font 0.
#include <iconv.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bitmap = std::array<uint8_t, 8>;

[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "fontgen: %s\n", why.c_str());
  std::exit(1);
}

struct Psf {
  std::vector<Bitmap> glyphs;
  std::map<uint32_t, int> by_unicode;
};

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) Die("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  gzclose(f);
  if (n < 0) Die("cannot read " + path);
  return data;
}

Psf LoadPsf(const std::string& path) {
  std::vector<uint8_t> d = ReadGzip(path);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) Die(path + " is not a PSF1 font");
  const int mode = d[2];
  const int height = d[3];
  if (height != 8) Die(path + " is not an 8x8 font");
  const int count = (mode & 1) ? 512 : 256;
  size_t pos = 4;
  if (d.size() < pos + size_t(count) * 8) Die(path + " is truncated");
  Psf psf;
  for (int g = 0; g < count; ++g) {
    Bitmap b{};
    for (int r = 0; r < 8; ++r) b[r] = d[pos++];
    psf.glyphs.push_back(b);
  }
  if (!(mode & 2)) Die(path + " has no Unicode table");
  // Per glyph: single code points, 0xFFFE starts sequences (skipped), 0xFFFF ends.
  for (int g = 0; g < count; ++g) {
    bool in_sequence = false;
    while (true) {
      if (pos + 2 > d.size()) Die(path + ": Unicode table is truncated");
      const uint32_t u = d[pos] | (d[pos + 1] << 8);
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) {
        in_sequence = true;
        continue;
      }
      if (!in_sequence) psf.by_unicode.emplace(u, g);
    }
  }
  return psf;
}

uint32_t Cp852ToUnicode(uint8_t byte) {
  iconv_t cd = iconv_open("UTF-32LE", "CP852");
  if (cd == iconv_t(-1)) Die("iconv does not know CP852");
  char in[1] = {char(byte)};
  unsigned char out[4] = {};
  char* inp = in;
  char* outp = reinterpret_cast<char*>(out);
  size_t inleft = 1, outleft = 4;
  const size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (r == size_t(-1) || outleft != 0) Die("iconv cannot map CP852 byte " + std::to_string(byte));
  return out[0] | (out[1] << 8) | (out[2] << 16) | (uint32_t(out[3]) << 24);
}

// The PC symbols at 1..31 and 127, with look-alikes for the ones the console
// font lacks (first found wins).
const std::map<int, std::vector<uint32_t>> kPcSymbols = {
    {1, {0x263A}}, {2, {0x263B}}, {3, {0x2665}}, {4, {0x2666}}, {5, {0x2663}},
    {6, {0x2660}}, {7, {0x2022}}, {8, {0x25D8}}, {9, {0x25CB}}, {10, {0x25D9}},
    {11, {0x2642}}, {12, {0x2640}}, {13, {0x266A}}, {14, {0x266B}}, {15, {0x263C}},
    {16, {0x25BA, 0x25B6, 0x25B8, 0x25B2}}, {17, {0x25C4, 0x25C0, 0x25C2, 0x25BC}},
    {18, {0x2195}}, {19, {0x203C}}, {20, {0x00B6}}, {21, {0x00A7}}, {22, {0x25AC}},
    {23, {0x21A8}}, {24, {0x2191}}, {25, {0x2193}}, {26, {0x2192}}, {27, {0x2190}},
    {28, {0x221F}}, {29, {0x2194}}, {30, {0x25B2}}, {31, {0x25BC}}, {127, {0x2302}},
};

std::array<Bitmap, 256> BuildFont0(const Psf& psf) {
  std::array<Bitmap, 256> font{};
  for (int code = 1; code < 256; ++code) {
    std::vector<uint32_t> wanted;
    auto sym = kPcSymbols.find(code);
    if (sym != kPcSymbols.end()) {
      wanted = sym->second;
    } else {
      wanted = {Cp852ToUnicode(uint8_t(code))};
    }
    bool found = false;
    for (uint32_t u : wanted) {
      auto it = psf.by_unicode.find(u);
      if (it != psf.by_unicode.end()) {
        font[code] = psf.glyphs[it->second];
        found = true;
        break;
      }
    }
    if (!found) Die("the console font has no glyph for code " + std::to_string(code));
  }
  return font;
}

// One Hershey face: 96 glyphs for ASCII 32..127.
struct Glyph {
  int left = 0, right = 0;
  std::vector<std::pair<int, int>> points;  // pen up as (kPenUp, 0)
};
constexpr int kPenUp = -128;

struct Face {
  std::string name;
  std::vector<Glyph> glyphs;
};

// Lines: glyph number (5 chars), vertex count (3 chars), then the pairs; a
// glyph longer than one line goes on in the following lines.
bool LoadJhf(const std::string& path, Face& face) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (face.glyphs.size() < 96 && std::getline(in, line)) {
    if (line.size() < 8) continue;
    const int count = std::stoi(line.substr(5, 3));
    std::string pairs = line.substr(8);
    while (pairs.size() < size_t(count) * 2) {
      std::string more;
      if (!std::getline(in, more)) Die(path + ": glyph cut short");
      pairs += more;
    }
    if (count < 1) Die(path + ": glyph without margins");
    Glyph g;
    g.left = pairs[0] - 'R';
    g.right = pairs[1] - 'R';
    for (int v = 1; v < count; ++v) {
      const char cx = pairs[2 * v], cy = pairs[2 * v + 1];
      if (cx == ' ' && cy == 'R') {
        g.points.emplace_back(kPenUp, 0);
      } else {
        g.points.emplace_back(cx - 'R', cy - 'R');
      }
    }
    face.glyphs.push_back(std::move(g));
  }
  if (face.glyphs.size() != 96) Die(path + ": expected 96 glyphs");
  return true;
}

struct Extent {
  int x1 = 127, x2 = -127, y1 = 127, y2 = -127;
};

Extent InkOf(const Glyph& g) {
  Extent e;
  for (auto [x, y] : g.points) {
    if (x == kPenUp) continue;
    e.x1 = std::min(e.x1, x);
    e.x2 = std::max(e.x2, x);
    e.y1 = std::min(e.y1, y);
    e.y2 = std::max(e.y2, y);
  }
  if (e.x1 > e.x2) e = Extent{0, 0, 0, 0};
  return e;
}

void WriteFace(std::ostream& out, const Face& face, const std::string& id) {
  if (face.glyphs.empty()) {
    out << "const StrokeFace " << id << "{\"" << face.name << "\", nullptr, nullptr, 0, 0, 0, 0};\n\n";
    return;
  }
  out << "const int8_t " << id << "Points[] = {\n";
  size_t total = 0;
  for (const Glyph& g : face.glyphs) {
    out << " ";
    for (auto [x, y] : g.points) out << " " << x << "," << y << ",";
    out << "\n";
    total += g.points.size();
  }
  if (total == 0) out << "  0, 0,\n";
  out << "};\n";
  out << "const StrokeGlyph " << id << "Glyphs[96] = {\n";
  size_t first = 0;
  for (const Glyph& g : face.glyphs) {
    const Extent e = InkOf(g);
    out << "  {" << g.left << ", " << g.right << ", " << e.x1 << ", " << e.x2 << ", " << e.y1
        << ", " << e.y2 << ", " << first << ", " << g.points.size() << "},\n";
    first += g.points.size();
  }
  out << "};\n";
  // Cap line and baseline from 'H', x-height from 'x'.
  const Extent h = InkOf(face.glyphs['H' - 32]);
  const Extent x = InkOf(face.glyphs['x' - 32]);
  out << "const StrokeFace " << id << "{\"" << face.name << "\", " << id << "Glyphs, " << id
      << "Points, 96, " << h.y1 << ", " << h.y2 << ", " << x.y1 << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Die("usage: fontgen OUT.cpp PSF_FONT JHF_DIR");
  const std::string out_path = argv[1], psf_path = argv[2], jhf_dir = argv[3];

  const std::array<Bitmap, 256> font0 = BuildFont0(LoadPsf(psf_path));

  const std::pair<const char*, const char*> faces[] = {
      {"rowmans", "kSmallFace"}, {"timesr", "kComplexFace"}, {"scriptc", "kScriptFace"}};

  std::ostringstream out;
  out << "// Generated by fontgen; do not edit.\n#include \"platform/kernel/font.h\"\n\n"
         "namespace tahlos::font {\n\n";
  out << "const uint8_t kBitmap8x8[256][8] = {\n";
  for (const Bitmap& b : font0) {
    out << " ";
    for (uint8_t row : b) out << " " << int(row) << ",";
    out << "\n";
  }
  out << "};\n\n";
  for (auto [name, id] : faces) {
    Face face;
    face.name = name;
    if (!LoadJhf(jhf_dir + "/" + name + ".jhf", face)) {
      std::fprintf(stderr, "fontgen: warning: no %s.jhf, that font falls back to font 0\n", name);
    }
    WriteFace(out, face, id);
  }
  out << "}  // namespace tahlos::font\n";

  std::ofstream file(out_path);
  file << out.str();
  if (!file) Die("cannot write " + out_path);
  return 0;
}
