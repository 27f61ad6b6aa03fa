/*
 * Lookups that turn the state's enum values and figure indexes into names, letters and prizes, and
 * the search for the leading tickets.
 */
#include "state/show_state.h"

#include <algorithm>

#include "figures/detektory.h"

namespace tahlos {

std::string_view ModeName(Mode mode) {
  // Indexed by the enum's value, so the order must follow Mode.
  constexpr std::string_view kNames[] = {"titles", "draw", "paused",   "running", "quit",
                                         "wheel",  "duel", "absolute", "credits"};
  return kNames[static_cast<size_t>(mode)];
}

// Twenty numbers share a letter: 20 gives 19 / 20 + 1 = 1, 'B', and 21 gives 2, 'I'.
char LetterOf(uint8_t number) { return number >= 1 && number <= 100 ? " BINGO"[(number - 1) / 20 + 1] : '?'; }

// Index k here is the game's figure k + 1.
const std::array<int32_t, kFigures> kFigurePrizes = {Money[1], Money[2], Money[3], Money[4],
                                                     Money[5], Money[6], Money[7], Money[8]};
const std::array<std::string_view, kFigures> kFigureKeys = {
    "one_line", "four_corners", "two_lines", "column", "centred_cross", "diagonal_cross", "full_card", "mosaic"};

std::vector<uint8_t> ShowState::Leaders() const {
  // As the show crowns its winner: the most money, counted from 0.
  int32_t most = 0;
  for (const TicketState& t : money) most = std::max(most, t.money);
  std::vector<uint8_t> leaders;
  // Ties all go in, ascending: money of 0, -5, 0 gives tickets 1 and 3.
  for (size_t i = 0; i < money.size(); ++i)
    if (money[i].money == most) leaders.push_back(static_cast<uint8_t>(i + 1));
  return leaders;
}

}  // namespace tahlos
