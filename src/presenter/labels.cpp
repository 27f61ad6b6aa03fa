#include "presenter/labels.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace tahlos {

namespace {

struct Words {
  const char* cs;
  const char* en;
};

constexpr std::array<Words, static_cast<size_t>(Label::Count)> kWords = {{
    {"Tah %d", "Draw %d"},
    {"Posledních pět", "Last five"},
    {"Tempo: %d ms", "Pace: %d ms"},
    {"další krok za %.1f s", "next step in %.1f s"},
    {"Obrazce", "Figures"},
    {"zatím nevyhráno", "not won yet"},
    {"los %s, tah %d, po %s", "ticket %s, draw %d, %s each"},
    {"Peníze", "Money"},
    {"Los %d", "Ticket %d"},
    {"kredit %s", "credit %s"},
    {"Kolo štěstí pro los %d", "Wheel of fortune for ticket %d"},
    {"kolo se točí", "the wheel spins"},
    {"kolo zpomaluje", "the wheel slows down"},
    {"kolo stojí", "the wheel has stopped"},
    {"výsledky: %s", "results: %s"},
    {"násobek ×%d", "multiplier ×%d"},
    {"změna %s, nyní %s", "change %s, now %s"},
    {"Souboj zvonků: los %d proti losu %d", "Bell duel: ticket %d against ticket %d"},
    {"zvonků: %d, chybných pokusů: %d", "bells: %d, wrong guesses: %d"},
    {"na tahu je los %d", "ticket %d is on turn"},
    {"vyhrává los %d: %s", "ticket %d wins %s"},
    {"Absolutní vítěz: los %s s %s", "Absolute winner: ticket %s with %s"},
    {"Pravé tlačítko: pokračovat · 1–9, :–D: ukázat los · +/−: tempo · Ctrl+Q: konec",
     "Right button: go on · 1–9, :–D: show a ticket · +/−: pace · Ctrl+Q: quit"},
    {"Levé tlačítko: pozastavit · pravé tlačítko: pokračovat hned",
     "Left button: pause · right button: go on at once"},
    {"Libovolná klávesa: zavřít los", "Any key: close the ticket"},
    {"a: ukončit pořad · jiná klávesa: zpět", "a: end the show · any other key: back"},
    {"Libovolná klávesa: zastavit kolo", "Any key: stop the wheel"},
    {"Klikněte na zvonek za los %d", "Click a bell for ticket %d"},
    {"Teď není co ovládat: pořad běží sám", "Nothing to do now: the show runs by itself"},
    {"F12: toto okno", "F12: this window"},
    {"sada %s", "set %s"},
}};

constexpr std::array<Words, kFigures + 1> kFigureNames = {{
    {"Jedna linie", "One line"},
    {"Čtyři rohy", "Four corners"},
    {"Dvě linie", "Two lines"},
    {"Sloupec", "Column"},
    {"Středový kříž", "Centred cross"},
    {"Diagonální kříž", "Diagonal cross"},
    {"Celý los", "Full card"},
    {"Mozaika", "Mosaic"},
    {"Hrací kostka", "Dice"},
}};

constexpr std::array<Words, 11> kModes = {{
    {"Příprava před pořadem", "Before the show"},
    {"Úvodní titulky", "Opening titles"},
    {"Losuje se", "Drawing"},
    {"POZASTAVENO", "PAUSED"},
    {"Běží", "Running"},
    {"Zobrazen los %d", "Ticket %d shown"},
    {"Otázka: opravdu skončit?", "Quit dialog open"},
    {"Kolo štěstí", "Wheel of fortune"},
    {"Souboj zvonků", "Bell duel"},
    {"Absolutní vítěz", "Absolute winner"},
    {"Závěrečné titulky", "Closing credits"},
}};

const char* Pick(Lang lang, const Words& w) { return lang == Lang::Cs ? w.cs : w.en; }

}  // namespace

std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

const char* Text(Lang lang, Label label) { return Pick(lang, kWords[static_cast<size_t>(label)]); }

const char* FigureName(Lang lang, int k) { return Pick(lang, kFigureNames[static_cast<size_t>(k)]); }

std::string Headline(Lang lang, const ShowState& state) {
  const char* words = Pick(lang, kModes[static_cast<size_t>(state.mode)]);
  if (state.mode == Mode::Ticket) return Format(words, state.ticket_shown);
  return words;
}

std::string MoneyText(Lang lang, int64_t amount) {
  const std::string digits = std::to_string(amount < 0 ? -amount : amount);
  const std::string gap = lang == Lang::Cs ? "\u00a0" : ",";
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += gap;
    out += digits[i];
  }
  return amount < 0 ? "−" + out : out;
}

}  // namespace tahlos
