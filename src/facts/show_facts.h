// The show's facts: the cues it names (spelled and cased exactly as it
// passes them) and whether each is a word or an effect, the waits the state
// model follows, the wheel of fortune's sectors and the bell duel's bells.
// Constants only, with no dependency in the project, so the show, the
// platform (the sound library, the automatic operator) and everything beside
// the show (the state model, the operator's window, the tests) read the same.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tahlos::facts {

// --- cues

// The folder every cue lives in: a cue's path is this followed by its name.
inline constexpr char kCueFolder[] = "d:\\tp70\\snd";

// A spoken number or letter (a ball, a ticket, a die's face) is its text and this.
inline constexpr char kNumberSuffix[] = ".WAV";
// The wheel of fortune says its bonus count and doubling factor with this.
inline constexpr char kWheelNumberSuffix[] = ".wav";

// The draw.
inline constexpr char kShowJingle[] = "kppt.wav";          // before the first draw
inline constexpr char kWaitingForBingo[] = "cekajici.wav";  // the full card's waiting count changed

// Awards: "Pozor!", the figure's name, then per winner its ticket number and applause.
inline constexpr char kAttention[] = "POZOR.WAV";
inline constexpr char kOneLine[] = "1LINIE.WAV";
inline constexpr char kFourCorners[] = "4ROHY.WAV";
inline constexpr char kTwoLines[] = "2LINIE.WAV";
inline constexpr char kColumn[] = "SLOUPEC.WAV";
inline constexpr char kCentredCross[] = "CEN_KRIZ.WAV";
inline constexpr char kDiagonalCross[] = "DIA_KRIZ.WAV";
inline constexpr char kFullCard[] = "BINGO.WAV";
inline constexpr char kMosaic[] = "MOZAIKA.WAV";
inline constexpr char kDice[] = "KOSTKA.WAV";
inline constexpr char kTicketNumber[] = "LOSCISLO.WAV";  // "ticket number", then the number
inline constexpr char kThrown[] = "HOZENO.WAV";          // a die's face, then the face's number
inline constexpr char kApplause[] = "potlesk.wav";

// The once-per-game figures' cues in the order of the prize table (Money[1..8]).
inline constexpr std::array<std::string_view, 8> kFigureCues = {
    kOneLine, kFourCorners, kTwoLines, kColumn, kCentredCross, kDiagonalCross, kFullCard, kMosaic};

// The bell duel.
inline constexpr char kDuelJingle[] = "cililink.WAV";
inline constexpr char kPlays[] = "soutezi.WAV";  // "ticket ... plays" (the duel and the wheel)
inline constexpr char kAnd[] = "a.WAV";          // between the two contestants
inline constexpr char kRightBell[] = "ZVONEK.WAV";
inline constexpr char kWrongBell[] = "Smich.WAV";  // laughter

// The wheel of fortune.
inline constexpr char kWheelChime[] = "kolostes.WAV";
inline constexpr char kNeverMind[] = "nevadi.wav";  // a bankrupt that a bonus made harmless
inline constexpr char kSpinsOn[] = "TocDal.wav";    // every spin after the first
inline constexpr char kBonus[] = "bonus.wav";
inline constexpr char kPlus[] = "plus.wav";  // a money sector: plus, its amount, thousand
inline constexpr char kThousand[] = "tisic.wav";
inline constexpr char kTimes[] = "krat.wav";               // then the bonus count
inline constexpr char kTimesTheMoney[] = "2xhotovo.wav";   // after the doubling factor
inline constexpr char kBankruptLaughter[] = "smich.wav";  // the money is lost

// The absolute winner, then its tickets as the awards name them.
inline constexpr char kAbsoluteWinner[] = "Absolut.wav";

// The opening titles, in their order, and the closing credits.
inline constexpr char kTitleVelmark[] = "velmark.WAV";
inline constexpr char kTitleGame[] = "hru.WAV";
inline constexpr char kTitleAuthor[] = "autor.WAV";
inline constexpr char kTitleVorkan[] = "vorkan.WAV";
inline constexpr char kTitleTwo[] = "dve.wav";
inline constexpr char kTitleEnjoy[] = "zabavu.WAV";
inline constexpr char kCreditsEnd[] = "konec.WAV";
inline constexpr char kCreditsGoodbye[] = "opravdu.WAV";

// Who says a cue: the caller's voice (words, numbers, letters), or an effect
// (applause, laughter, bells, jingles, the chime) heard over the voice.
enum class CueKind : uint8_t { Word, Effect };

struct CueFact {
  std::string_view name;
  CueKind kind;
};

// Every cue the show names by a fixed name (the numbers and letters besides
// are words), with its kind.
inline constexpr auto kFixedCues = std::to_array<CueFact>({
    {kShowJingle, CueKind::Effect}, {kApplause, CueKind::Effect}, {kDuelJingle, CueKind::Effect},
    {kRightBell, CueKind::Effect}, {kWrongBell, CueKind::Effect}, {kWheelChime, CueKind::Effect},
    {kBankruptLaughter, CueKind::Effect},
    {kWaitingForBingo, CueKind::Word}, {kAttention, CueKind::Word}, {kOneLine, CueKind::Word},
    {kFourCorners, CueKind::Word}, {kTwoLines, CueKind::Word}, {kColumn, CueKind::Word},
    {kCentredCross, CueKind::Word}, {kDiagonalCross, CueKind::Word}, {kFullCard, CueKind::Word},
    {kMosaic, CueKind::Word}, {kDice, CueKind::Word}, {kTicketNumber, CueKind::Word},
    {kThrown, CueKind::Word}, {kPlays, CueKind::Word}, {kAnd, CueKind::Word},
    {kNeverMind, CueKind::Word}, {kSpinsOn, CueKind::Word}, {kBonus, CueKind::Word},
    {kPlus, CueKind::Word}, {kThousand, CueKind::Word}, {kTimes, CueKind::Word},
    {kTimesTheMoney, CueKind::Word}, {kAbsoluteWinner, CueKind::Word}, {kTitleVelmark, CueKind::Word},
    {kTitleGame, CueKind::Word}, {kTitleAuthor, CueKind::Word}, {kTitleVorkan, CueKind::Word},
    {kTitleTwo, CueKind::Word}, {kTitleEnjoy, CueKind::Word}, {kCreditsEnd, CueKind::Word},
    {kCreditsGoodbye, CueKind::Word},
});

// The kind of the cue of this name (after the cue folder).
constexpr CueKind KindOf(std::string_view name) {
  for (const CueFact& cue : kFixedCues)
    if (cue.name == name) return cue.kind;
  return CueKind::Word;
}

// How the caller groups words into announcements, each spoken whole or not
// at all: a cue that opens one says how much it matters; every other word
// belongs to the announcement opened before it.
enum class Announce : uint8_t {
  Continues,   // a word of the announcement already open
  Expendable,  // "Pozor!" and any repetition: the first to go when the voice is late
  Said,        // contestants, results, titles: dropped only when far too late
  Ball,        // a ball's call: dropped whole when a newer ball has overtaken it
  Winner,      // a figure's or a die's winners, the absolute winner: never dropped
};

struct AnnouncementFact {
  std::string_view name;
  Announce opens;
};

// The cues that open an announcement by their name alone.
inline constexpr auto kAnnouncementOpeners = std::to_array<AnnouncementFact>({
    {kAttention, Announce::Expendable}, {kWaitingForBingo, Announce::Said},
    {kOneLine, Announce::Winner},       {kFourCorners, Announce::Winner},
    {kTwoLines, Announce::Winner},      {kColumn, Announce::Winner},
    {kCentredCross, Announce::Winner},  {kDiagonalCross, Announce::Winner},
    {kFullCard, Announce::Winner},      {kMosaic, Announce::Winner},
    {kDice, Announce::Winner},          {kAbsoluteWinner, Announce::Winner},
    {kPlays, Announce::Said},           {kNeverMind, Announce::Said},
    {kSpinsOn, Announce::Said},         {kBonus, Announce::Said},
    {kPlus, Announce::Said},            {kTitleVelmark, Announce::Said},
    {kTitleGame, Announce::Said},       {kTitleAuthor, Announce::Said},
    {kTitleVorkan, Announce::Said},     {kTitleEnjoy, Announce::Said},
    {kCreditsEnd, Announce::Said},      {kCreditsGoodbye, Announce::Said},
});

// A ball's call opens with its letter.
inline constexpr std::string_view kBallLetters = "BINGO";

// What the cue of this name (after the cue folder) does to the
// announcements, given the cue that opened the one still open. A letter
// opens a ball's call; a number said the wheel's way belongs to a money
// result (plus, amount, thousand, times, count) and otherwise opens the
// doubling result (the factor, then "times the money").
constexpr Announce AnnouncementOf(std::string_view name, std::string_view opened_by) {
  const std::string_view ball_suffix = kNumberSuffix, wheel_suffix = kWheelNumberSuffix;
  if (name.size() == 1 + ball_suffix.size() && name.ends_with(ball_suffix) &&
      kBallLetters.find(name[0]) != std::string_view::npos)
    return Announce::Ball;
  if (name.size() > wheel_suffix.size() && name.ends_with(wheel_suffix) &&
      name.substr(0, name.size() - wheel_suffix.size()).find_first_not_of("0123456789") == std::string_view::npos)
    return opened_by == kPlus ? Announce::Continues : Announce::Said;
  for (const AnnouncementFact& a : kAnnouncementOpeners)
    if (a.name == name) return a.opens;
  return Announce::Continues;
}

// --- the caller's own words: what the show names by one cue, said whole
// with what the game knows (the pack's files, or the operator's own files
// of the same names in the cue folder)

// The bell duel's two contestants: "Soutěží losy ..." (kPlays says one ticket).
inline constexpr char kPlaysPair[] = "soutezilosy.wav";
// The waiting count said with kWaitingForBingo: this, the count, ".wav"
// ("Na bingo čeká jeden los", "... čekají tři losy", "... čeká pět losů").
inline constexpr char kWaitingCountPrefix[] = "cekaji";
inline constexpr int kMostTickets = 20;
// A ball's letter and number words said at the caller's slower pace: this
// before the cue's name.
inline constexpr char kSlowPrefix[] = "pomalu";

// The caller's cadence: the letter, this pause, the number.
inline constexpr uint16_t kLetterPauseMs = 250;
// The next ball is named at the earliest this long after the pace wait
// began (the ball's rise and the board): the time a ball's call has.
inline constexpr uint16_t kBallRiseMs = 250;
// What a slow call leaves of that time, for the words around it.
inline constexpr uint16_t kCallMarginMs = 50;

// --- waits (ms)

inline constexpr uint16_t kWaitStepMs = 10;     // one step of the pacing wait (CekejNeboZrychli)
inline constexpr uint16_t kOpeningWaitMs = 10;  // the pause that opens the game
inline constexpr uint16_t kTitlesWaitMs = 5000;  // after the opening titles
inline constexpr uint16_t kRoundWaitMs = 10000;  // after a die is paid and after the wheel
inline constexpr uint16_t kWheelStepMs = 20;     // the wheel's light: one arrow on
inline constexpr uint16_t kWheelBlinkMs = 50;    // the stopped arrow's blinking

// --- the wheel of fortune

// The eight kinds of sector, each on two opposite sectors, as the show numbers them.
enum Cena : uint8_t { Penize45 = 1, Dvakrat, Penize15, Bankrot, Penize60, Bonus, Penize30, Znovu };

// Each kind's label as the wheel shows it.
inline constexpr std::array<std::string_view, 9> kWheelLabels = {
    "", "45.000", "2x", "15.000", "BANKROT", "60.000", "BONUS", "30.000", "ZNOVU"};

// A money sector's amount in thousands, as it is said (45 as forty, five).
inline constexpr std::array<std::array<std::string_view, 2>, 9> kWheelAmountCues = {{
    {}, {"40.wav", "5.wav"}, {}, {"15.wav", ""}, {}, {"60.wav", ""}, {}, {"30.wav", ""}, {}}};

// --- the bell duel

// The duel's field on the screen (its drawing area and the cursor's range).
inline constexpr int kDuelLeft = 220, kDuelTop = 50, kDuelRight = 620, kDuelBottom = 150;
inline constexpr int kMostBells = 6;
inline constexpr int kBellSpacing = 75;
// Bell 1's centre within the field; bell k stands kBellSpacing further right per k.
inline constexpr int kFirstBellX = 50, kBellY = 50;

// Bell k's centre on the screen.
constexpr int BellScreenX(int k) { return kDuelLeft + kFirstBellX + kBellSpacing * (k - 1); }
inline constexpr int kBellScreenY = kDuelTop + kBellY;

// The bell a cursor at screen x points at: a strip of kBellSpacing per bell
// from the field's left edge, 1..kMostBells whatever x is.
constexpr int BellAt(int x) {
  const int bell = (x - kDuelLeft) / kBellSpacing + 1;
  return bell < 1 ? 1 : bell > kMostBells ? kMostBells : bell;
}

}  // namespace tahlos::facts
