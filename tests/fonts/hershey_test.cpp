// The stroked faces are the Hershey glyphs, parsed from the .jhf files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/ink.h"
#include "platform/kernel/font.h"

namespace tahlos {
namespace {

namespace fs = std::filesystem;

// Keeps the file's lines as they are, without joining continued glyphs. A file that can't be
// opened gives an empty list.
std::vector<std::string> JhfLines(const std::string& face) {
  std::ifstream in(std::string(TAHLOS_HERSHEY_DIR) + "/" + face + ".jhf");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct FaceCase {
  const char* file;
  const font::StrokeFace* face;
  char ch;
};

class HersheyGlyph : public ::testing::TestWithParam<FaceCase> {};

TEST_P(HersheyGlyph, MatchesItsLineInTheFile) {
  const FaceCase c = GetParam();
  const std::vector<std::string> lines = JhfLines(c.file);
  ASSERT_EQ(lines.size(), 96u);
  // The lines follow the character codes from the space, 32, so 'A' is at index 33.
  const std::string& line = lines[c.ch - 32];
  // Columns 5 to 7 hold the number of coordinate pairs, and the pairs start at column 8, two
  // characters each. The first pair is the glyph's left and right margins, not a point.
  const int vertices = std::stoi(line.substr(5, 3));
  const std::string pairs = line.substr(8);
  ASSERT_EQ(pairs.size(), size_t(vertices) * 2);

  const font::StrokeGlyph& g = c.face->glyphs[c.ch - 32];
  // A coordinate is a character's distance from 'R': "I[" gives 73 - 82 = -9 and 91 - 82 = 9.
  EXPECT_EQ(g.left, pairs[0] - 'R');
  EXPECT_EQ(g.right, pairs[1] - 'R');
  // One less than in the file, because the margins are kept in left and right.
  ASSERT_EQ(g.count, vertices - 1);
  // points holds x and y in turn, while first counts whole points, hence the doubling.
  const int8_t* p = c.face->points + 2 * g.first;
  for (int v = 1; v < vertices; ++v) {
    // The pair " R" lifts the pen and is no position; read as one, its x would be 32 - 82 = -50.
    // The table marks it with kPenUp in x, and its y isn't compared.
    const bool pen_up = pairs[2 * v] == ' ' && pairs[2 * v + 1] == 'R';
    if (pen_up) {
      EXPECT_EQ(p[2 * (v - 1)], font::kPenUp) << "vertex " << v;
    } else {
      EXPECT_EQ(p[2 * (v - 1)], pairs[2 * v] - 'R') << "vertex " << v;
      EXPECT_EQ(p[2 * (v - 1) + 1], pairs[2 * v + 1] - 'R') << "vertex " << v;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, HersheyGlyph,
    ::testing::Values(FaceCase{"rowmans", &font::kSmallFace, 'A'},
                      FaceCase{"rowmans", &font::kSmallFace, '0'},
                      FaceCase{"rowmans", &font::kSmallFace, '~'},
                      FaceCase{"timesr", &font::kComplexFace, 'S'},
                      FaceCase{"timesr", &font::kComplexFace, 'g'},
                      FaceCase{"scriptc", &font::kScriptFace, '7'},
                      FaceCase{"scriptc", &font::kScriptFace, 'k'}));

TEST(Hershey, WidthComesFromTheMargins) {
  // rowmans 'A' runs from -9 to 9, '1' from -10 to 10: 18 + 20 units.
  const std::vector<std::string> lines = JhfLines("rowmans");
  // Pins the margins that the sums below rest on, so a changed font file fails here and not as a
  // puzzling width.
  ASSERT_EQ(lines['A' - 32].substr(8, 2), "I[");
  ASSERT_EQ(lines['1' - 32].substr(8, 2), "H\\");
  auto k = fonttest::FreshKernel();
  k->SetTextStyle(SmallFont, HorizDir, 5);
  // The scale is in hundredths of a pixel per unit, and adding 50 rounds to the nearest: 38 * 45 =
  // 1710 gives 17 pixels.
  EXPECT_EQ(k->TextWidth("A1"), (38 * 45 + 50) / 100);
  EXPECT_EQ(k->TextWidth("A1A1"), (76 * font::StrokeScale(SmallFont, 5) + 50) / 100);
  // The default size sets its figures narrower: 24 hundredths a unit across
  // against the letters' 28.
  k->SetTextStyle(SmallFont, HorizDir, 0);
  EXPECT_EQ(k->TextWidth("AA"), (36 * 28 + 50) / 100);
  // Letters and figures are scaled apart, then rounded once as a sum: 1008 + 960 = 1968 gives 20
  // pixels.
  EXPECT_EQ(k->TextWidth("A1A1"), (36 * 28 + 40 * 24 + 50) / 100);
}

// 'H' is flat at top and bottom, so its ink shows both lines exactly: from -12 to 9, 21 units. The
// 96 glyphs are those of codes 32 to 127.
TEST(Hershey, CapitalsSpanTheCapLineToTheBaseline) {
  for (const font::StrokeFace* face : {&font::kSmallFace, &font::kComplexFace, &font::kScriptFace}) {
    EXPECT_EQ(face->glyph_count, 96) << face->name;
    EXPECT_EQ(face->cap_top, -12) << face->name;
    EXPECT_EQ(face->baseline, 9) << face->name;
    const font::StrokeGlyph& h = face->glyphs['H' - 32];
    EXPECT_EQ(h.ink_y1, face->cap_top);
    EXPECT_EQ(h.ink_y2, face->baseline);
  }
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The part of a generated file that describes one face.
std::string FaceSection(const std::string& out, const std::string& id) {
  // Runs from the face's point array to the end of the line that defines its StrokeFace, and is
  // empty if either is missing.
  const size_t begin = out.find("const int8_t " + id + "Points");
  const size_t end = out.find("const StrokeFace " + id);
  if (begin == std::string::npos || end == std::string::npos) return "";
  return out.substr(begin, out.find('\n', end) - begin);
}

int RunFontgen(const fs::path& out, const fs::path& jhf_dir) {
  // The generator takes the output file, the console font and the directory of .jhf files, in that
  // order. The quotes keep paths with spaces whole.
  const std::string cmd = std::string("\"") + TAHLOS_FONTGEN + "\" \"" + out.string() + "\" \"" +
                          TAHLOS_FONT0_PSF + "\" \"" + jhf_dir.string() + "\" 2>/dev/null";
  return std::system(cmd.c_str());
}

TEST(Fontgen, ReadsGlyphsContinuedOnFollowingLinesAndSkipsMissingFaces) {
  const fs::path dir = fs::path(::testing::TempDir()) / "fontgen-fixture";
  // Clears what an interrupted earlier run may have left in the directory.
  fs::remove_all(dir);
  fs::create_directories(dir / "wrapped");
  // The small face again, every glyph cut into lines of at most 30 characters.
  const std::vector<std::string> lines = JhfLines("rowmans");
  ASSERT_EQ(lines.size(), 96u);
  std::ofstream wrapped(dir / "wrapped" / "rowmans.jhf");
  int continued = 0;
  for (const std::string& line : lines) {
    // A line of 70 characters is cut at 0, 30 and 60, which adds 2 to continued.
    for (size_t at = 0; at < line.size(); at += 30) {
      wrapped << line.substr(at, 30) << "\n";
      continued += at > 0;
    }
  }
  wrapped.close();
  // Makes sure that enough glyphs really were split; with few or none the comparison below would
  // prove little.
  ASSERT_GT(continued, 50);

  ASSERT_EQ(RunFontgen(dir / "real.cpp", TAHLOS_HERSHEY_DIR), 0);
  // This directory holds rowmans.jhf alone, so the same run also covers the missing faces and must
  // still succeed.
  ASSERT_EQ(RunFontgen(dir / "wrapped.cpp", dir / "wrapped"), 0);
  const std::string real = ReadAll(dir / "real.cpp");
  const std::string from_wrapped = ReadAll(dir / "wrapped.cpp");

  const std::string small = FaceSection(real, "kSmallFace");
  // Two empty sections would compare equal, so the first is checked for content.
  ASSERT_NE(small, "");
  EXPECT_EQ(FaceSection(from_wrapped, "kSmallFace"), small);
  // No file for the other faces: they are written without data.
  EXPECT_NE(from_wrapped.find("const StrokeFace kComplexFace{\"timesr\", nullptr, nullptr, 0"),
            std::string::npos);
  EXPECT_NE(from_wrapped.find("const StrokeFace kScriptFace{\"scriptc\", nullptr, nullptr, 0"),
            std::string::npos);
  fs::remove_all(dir);
}

TEST(Fontgen, RefusesAFontThatIsNotPsf) {
  const fs::path dir = fs::path(::testing::TempDir()) / "fontgen-bad";
  fs::create_directories(dir);
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // generator starts.
  std::ofstream(dir / "bad.psf") << "not a font";
  // Built by hand because RunFontgen passes the real console font each time.
  const std::string cmd = std::string("\"") + TAHLOS_FONTGEN + "\" \"" + (dir / "out.cpp").string() +
                          "\" \"" + (dir / "bad.psf").string() + "\" \"" + TAHLOS_HERSHEY_DIR +
                          "\" 2>/dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  // A refused font must leave no output file behind, not even a partial one.
  EXPECT_FALSE(fs::exists(dir / "out.cpp"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tahlos
