// Writes the spreadsheet template of the ticket export: a Lotus 1-2-3 release
// 1A worksheet (the plain WKS layout that Works and LibreOffice read) with a
// title, the letters B I N G O over a 5 x 5 grid of two-character
// placeholders, and a ticket-number label.
//
// The export finds its fields by scanning bytes: a letter of C H J P Q followed
// by a row digit is a cell, the first W after the 25th cell is the ticket
// number. So no other byte of the file may be one of those letters: the
// coordinates and record lengths stay small, and all other text is in lower
// case or uses only B I N G O.
//
//   make_wks OUTPUT
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kBof = 0x00;
constexpr uint16_t kEof = 0x01;
constexpr uint16_t kRange = 0x06;
constexpr uint16_t kLabel = 0x0F;
constexpr uint16_t kVersion = 0x0404;  // Lotus 1-2-3 release 1A
constexpr uint8_t kFormat = 0xFF;      // the default display format

class Sheet {
 public:
  void Record(uint16_t type, const std::vector<uint8_t>& body) {
    Word(type);
    Word(static_cast<uint16_t>(body.size()));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
  }
  void Label(uint16_t col, uint16_t row, char prefix, const std::string& text) {
    std::vector<uint8_t> body = {kFormat, Lo(col), Hi(col), Lo(row), Hi(row), static_cast<uint8_t>(prefix)};
    body.insert(body.end(), text.begin(), text.end());
    body.push_back(0);
    Record(kLabel, body);
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  static uint8_t Lo(uint16_t v) { return static_cast<uint8_t>(v & 0xFF); }
  static uint8_t Hi(uint16_t v) { return static_cast<uint8_t>(v >> 8); }

 private:
  void Word(uint16_t v) {
    bytes_.push_back(Lo(v));
    bytes_.push_back(Hi(v));
  }
  std::vector<uint8_t> bytes_;
};

std::vector<uint8_t> Template() {
  constexpr uint16_t kFirstCol = 1;
  constexpr uint16_t kTitleRow = 0;
  constexpr uint16_t kLetterRow = 2;
  constexpr uint16_t kGridRow = 3;             // rows 3..7
  constexpr uint16_t kTicketRow = kGridRow + 6;
  const char kLetters[] = "BINGO";
  const char kPlaceholders[] = "CHJPQ";        // one per column; any of them would do

  Sheet s;
  s.Record(kBof, {Sheet::Lo(kVersion), Sheet::Hi(kVersion)});
  s.Record(kRange, {0, 0, 0, 0, kFirstCol + 4, 0, kTicketRow, 0});
  s.Label(kFirstCol, kTitleRow, '\'', "tahlos bingo");
  for (uint16_t c = 0; c < 5; ++c) s.Label(kFirstCol + c, kLetterRow, '^', std::string(1, kLetters[c]));
  for (uint16_t r = 0; r < 5; ++r)
    for (uint16_t c = 0; c < 5; ++c)
      s.Label(kFirstCol + c, kGridRow + r, '^', std::string{kPlaceholders[c], static_cast<char>('1' + r)});
  // The filler after W keeps the two-byte field clear of the label's end.
  s.Label(kFirstCol, kTicketRow, '\'', "los W#");
  s.Record(kEof, {});
  return s.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_wks OUTPUT\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = Template();
  std::FILE* f = std::fopen(argv[1], "wb");
  if (f == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
