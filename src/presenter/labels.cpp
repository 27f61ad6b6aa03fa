/*
 * Turns the show's state and plain numbers into the operator window's text, in Czech or English.
 * The wording sits in constant tables with both languages side by side in a row; an enum value or
 * figure number is the row index and Pick chooses the column. Texts with placeholders go through
 * Format, so the row fixes which arguments a caller has to pass. Nothing is kept between calls:
 * the results are pointers into the tables or new strings.
 */
#include "presenter/labels.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

namespace tahlos {

namespace {

struct Words {
  const char* cs;
  const char* en;
};

// Both languages of a row are filled from the same arguments, so their placeholders must agree in
// type and order, even where the sentence would read better the other way round.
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
    {"Pravé tlačítko: pokračovat · %s: ukázat los · +/−: tempo · Ctrl+Q: konec",
     "Right button: go on · %s: show a ticket · +/−: pace · Ctrl+Q: quit"},
    {"Levé tlačítko: pozastavit · pravé tlačítko: pokračovat hned",
     "Left button: pause · right button: go on at once"},
    {"Pravé tlačítko: zkrátit titulky · levé tlačítko: pozastavit",
     "Right button: cut the titles short · left button: pause"},
    {"Libovolná klávesa: zavřít los", "Any key: close the ticket"},
    {"a: ukončit pořad · jiná klávesa: zpět", "a: end the show · any other key: back"},
    {"Libovolná klávesa: zastavit kolo", "Any key: stop the wheel"},
    {"Kolo se zastaví samo: teď není co ovládat", "The wheel stops by itself: nothing to do now"},
    {"Klikněte na zvonek za los %d", "Click a bell for ticket %d"},
    {"Teď není co ovládat: pořad běží sám", "Nothing to do now: the show runs by itself"},
    {"POZASTAVENO · los %d", "PAUSED · ticket %d"},
    {"čekání zbývá %.1f s", "wait left %.1f s"},
    {"pořad běží %s", "show time %s"},
    {"Další: %s", "Next: %s"},
    {"tah %d", "draw %d"},
    {"tah %d: kolo štěstí", "draw %d: wheel of fortune"},
    {"tah %d: zvonkohra", "draw %d: bell duel"},
    {"absolutní vítěz", "the absolute winner"},
    {"závěrečné titulky", "the closing credits"},
    {"čeká losů: %d", "one number short: %d"},
    {"F12: toto okno", "F12: this window"},
    {"sada %s", "set %s"},
}};

constexpr std::array<Words, kFigures + 1> kFigureNames = {{
    {"Jedna linie", "One line"},
    {"Čtyři rohy", "Four corners"},
    {"Dvě linie", "Two lines"},
    {"Sloupec", "Column"},
    {"Centrovaný kříž", "Centred cross"},
    {"Diagonální kříž", "Diagonal cross"},
    {"Celý los", "Full card"},
    {"Mozaika", "Mosaic"},
    {"Hrací kostka", "Dice"},
}};

// Headline uses the numeric value of Mode as the index, so a mode added or moved there needs the
// same change here.
constexpr std::array<Words, 9> kModes = {{
    {"Úvodní titulky", "Opening titles"},
    {"Losuje se", "Drawing"},
    {"POZASTAVENO", "PAUSED"},
    {"Běží", "Running"},
    {"Otázka: opravdu skončit?", "Quit dialog open"},
    {"Kolo štěstí", "Wheel of fortune"},
    {"Souboj zvonků", "Bell duel"},
    {"Absolutní vítěz", "Absolute winner"},
    {"Závěrečné titulky", "Closing credits"},
}};

// Any language other than Cs gets the English text.
const char* Pick(Lang lang, const Words& w) { return lang == Lang::Cs ? w.cs : w.en; }

}  // namespace

std::string Format(const char* format, ...) {
  // Longer results are cut to 511 bytes, and the limit counts bytes, not letters: Czech letters
  // with diacritics take two each in UTF-8.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The pointer leads to a string literal: it stays valid for the whole run and is not the caller's
// to free. Placeholders are still unfilled.
const char* Text(Lang lang, Label label) { return Pick(lang, kWords[static_cast<size_t>(label)]); }

// k is not checked here; it must lie in 0..kFigures, as indexing a std::array outside its bounds
// is undefined.
const char* FigureName(Lang lang, int k) { return Pick(lang, kFigureNames[static_cast<size_t>(k)]); }

std::string Headline(Lang lang, const ShowState& state) {
  // A ticket number of 0 means that none is shown, and the pause then gets its plain headline from
  // kModes.
  if (state.mode == Mode::Paused && state.ticket_shown != 0) return Format(Text(lang, Label::PausedTicket), state.ticket_shown);
  return Pick(lang, kModes[static_cast<size_t>(state.mode)]);
}

// next.draw is read only for the three kinds whose text names a draw.
std::string NextStepText(Lang lang, const NextStep& next) {
  switch (next.kind) {
    case NextStep::Kind::Draw: return Format(Text(lang, Label::StepDraw), next.draw);
    case NextStep::Kind::Wheel: return Format(Text(lang, Label::StepWheel), next.draw);
    case NextStep::Kind::Duel: return Format(Text(lang, Label::StepDuel), next.draw);
    case NextStep::Kind::Absolute: return Text(lang, Label::StepAbsolute);
    case NextStep::Kind::Credits: return Text(lang, Label::StepCredits);
    default: return "";
  }
}

// The show's keys for tickets 1..20: '1'..'9', then ':'..'D' (F1..F10 too).
std::string TicketKeys(int tickets) {
  if (tickets <= 1) return "1";
  // Tickets from 10 on use the characters that follow '9' in ASCII, so '0' plus the number works
  // throughout: 10 is ':' and 20 is 'D'. With 4 tickets the result is "1–4", with 14 it is "1–9,
  // :–>".
  std::string keys = "1–" + std::string(1, static_cast<char>('0' + std::min(tickets, 9)));
  // A single key after '9' is written alone, not as a range from ':' to itself.
  if (tickets == 10) keys += ", :";
  if (tickets > 10) keys += ", :–" + std::string(1, static_cast<char>('0' + tickets));
  return keys;
}

std::string Seconds(Lang lang, Label label, uint32_t ms) {
  // The integer division drops what is below a tenth before printf could round it up: 1290 ms
  // gives 12, shown as 1.2. The label must hold exactly one floating-point placeholder.
  std::string text = Format(Text(lang, label), (ms / 100) / 10.0);
  // This replaces every full stop in the text, not just the decimal point, so a Czech label used
  // here cannot contain another one.
  if (lang == Lang::Cs) std::replace(text.begin(), text.end(), '.', ',');  // Czech writes 0,7 s
  return text;
}

std::string ClockText(uint32_t ms) {
  const uint32_t s = ms / 1000;
  // Minutes wrap at 60 only in this form: 3725 seconds become 1:02:05, while 3599 stay 59:59
  // below.
  if (s >= 3600) return Format("%u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
  return Format("%u:%02u", s / 60, s % 60);
}

std::string MoneyText(Lang lang, int64_t amount) {
  const std::string digits = std::to_string(amount < 0 ? -amount : amount);
  // A string and not a char, since the no-break space takes two bytes in UTF-8. It also keeps an
  // amount from being split at a line end.
  const std::string gap = lang == Lang::Cs ? "\u00a0" : ",";
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A gap goes in where the digits still to come make whole groups of three: 1250000 gets one
    // before index 1, with 6 left, and one before index 4, with 3 left. The test on i keeps a gap
    // from leading a number such as 250000.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += gap;
    out += digits[i];
  }
  // The sign is added after the grouping, so it never counts as a digit; it is the typographic
  // minus, not the ASCII hyphen.
  return amount < 0 ? "−" + out : out;
}

}  // namespace tahlos
