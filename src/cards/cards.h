// The cards players hold: the tickets as a PDF to print, 1, 2, 4 or 6 cards
// a page (layout.h). Each card has the hall's title and subtitle, the
// ticket's number, the set's id, the B I N G O header and the ticket's 25
// numbers in a 5 x 5 grid placed as the show's ticket view places them
// (column = letter, row 1 at the top), a line for the player's name and,
// with a web address, a QR code of the card's page (proof/card_proof.h).
// Optional pages follow the cards: the figures with their pictures and
// prizes, and a caller's master sheet of every ticket of the set. The text
// is real text, so a PDF reader can search it and pdftotext reads it back;
// the PDF asks to be printed at actual size.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/settings.h"

namespace tahlos {

struct CardsOptions {
  std::string title = "VORKAN BINGO";
  std::string subtitle;
  int per_page = 4;
  Paper paper = Paper::kA4;
  bool large = false;    // large print: one card a page, cells of at least 25 mm
  bool figures = false;  // the sheet of the figures
  bool master = false;   // the caller's master sheet
  std::string web_url;   // the pages' address; empty: no QR codes
};

// The PDF of the cards of `tickets` (25 bytes each, in the tickets file's
// layout: column B's five rows first); `set` is every ticket the set's id
// covers (the first 20 of the file). On failure the result is empty and
// error says why in one line.
std::vector<uint8_t> CardsPdf(std::span<const uint8_t> tickets, std::span<const uint8_t> set,
                              const CardsOptions& options, std::string* error);

// Frees what cairo and fontconfig keep for the whole run (before the program
// ends, so a leak check sees only real leaks).
void ReleaseFonts();

}  // namespace tahlos
