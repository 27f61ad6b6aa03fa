/*
 * Reads the command line with getopt_long into a CardsCommand. Each option's value is checked as
 * it is met, and the first bad one ends in Fail; a repeated option keeps its last value. Cards per
 * page are settled only after the loop, because --large and --per-page may come in either order.
 * The plain arguments are counted and stored here, but what they say is left to the caller.
 */
#include "cards/options.h"

#include <getopt.h>

#include <array>
#include <string_view>
#include <vector>

#include "platform/runtime/halt.h"

namespace tahlos {

namespace {

// Numbered from 1000 to stay clear of the characters getopt_long returns itself, such as ':' and
// '?'.
enum Option : int { kTitle = 1000, kSubtitle, kPerPage, kPaper, kLarge, kFigures, kMaster, kHelp };

constexpr std::array<option, 9> kOptions = {{
    {"title", required_argument, nullptr, kTitle},
    {"subtitle", required_argument, nullptr, kSubtitle},
    {"per-page", required_argument, nullptr, kPerPage},
    {"paper", required_argument, nullptr, kPaper},
    {"large", no_argument, nullptr, kLarge},
    {"figures", no_argument, nullptr, kFigures},
    {"master", no_argument, nullptr, kMaster},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
}};

constexpr size_t kLongestTitle = 80;  // characters: still readable when set to a card's width

// The text's characters when it is UTF-8 and holds no control character.
std::optional<size_t> Characters(std::string_view text) {
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The first byte's top bits give the character's length: 0xC3 >> 5 is 6, so two bytes. A byte
    // that cannot start a character gives 0.
    const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A character cut off by the end of the text is refused here, before the loop below could read
    // past it.
    if (length == 0 || i + length > text.size() || b < 0x20 || b == 0x7f) return std::nullopt;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return std::nullopt;
    i += length;
  }
  return count;
}

std::string CheckedText(std::string_view option, const char* value) {
  const std::optional<size_t> n = Characters(value);
  if (!n) Fail("--" + std::string(option) + ": not a line of UTF-8 text");
  // The limit counts characters, not bytes: 80 letters of two bytes each still pass. An empty text
  // passes too, and its row on the card stays blank.
  if (*n > kLongestTitle)
    Fail("--" + std::string(option) + ": " + std::to_string(*n) + " characters, at most " + std::to_string(kLongestTitle));
  return value;
}

int PerPage(std::string_view text) {
  // Compared as text, so "04" or "+4" is refused.
  for (const int n : {1, 2, 4, 6})
    if (text == std::to_string(n)) return n;
  Fail("--per-page: '" + std::string(text) + "' is not 1, 2, 4 or 6");
}

Paper PaperOf(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "a4") return Paper::kA4;
  if (lower == "letter") return Paper::kLetter;
  Fail("--paper: unknown value '" + std::string(text) + "' (use a4 or letter)");
}

// The option getopt could not read, as the user wrote it.
[[noreturn]] void Wrong(int argc, char** argv, int found) {
  const std::string given = optind - 1 < argc ? argv[optind - 1] : "";
  if (found == ':') Fail(given + " needs a value (tahlos-cards --help)");
  Fail("Unknown option '" + given + "' (tahlos-cards --help lists the options)");
}

}  // namespace

CardsCommand ReadCardsCommand(int argc, char** argv, Paper paper) {
  CardsCommand c;
  c.options.paper = paper;
  std::optional<int> per_page;
  opterr = 0;
  optind = 1;
  // The leading colon makes a missing value come back as ':', which Wrong tells apart from an
  // unknown option; no short options are listed.
  for (int found; (found = getopt_long(argc, argv, ":", kOptions.data(), nullptr)) != -1;) {
    switch (found) {
      case kTitle: c.options.title = CheckedText("title", optarg); break;
      case kSubtitle: c.options.subtitle = CheckedText("subtitle", optarg); break;
      case kPerPage: per_page = PerPage(optarg); break;
      case kPaper: c.options.paper = PaperOf(optarg); break;
      case kLarge: c.options.large = true; break;
      case kFigures: c.options.figures = true; break;
      case kMaster: c.options.master = true; break;
      case kHelp: c.help = true; break;
      default: Wrong(argc, argv, found);
    }
  }
  // An explicit --per-page 1 agrees with --large and passes. Any other count means the option was
  // given, so per_page holds a value to show.
  if (c.options.large && per_page.value_or(1) != 1)
    Fail("--large prints one card a page, not --per-page " + std::to_string(*per_page));
  c.options.per_page = per_page.value_or(c.options.large ? 1 : 4);
  // By default getopt_long moves the plain arguments behind the options, so they are what is left
  // from optind on.
  const std::vector<std::string> plain(argv + optind, argv + argc);
  c.arguments = static_cast<int>(plain.size());
  if (plain.size() == 3) {
    c.tickets_file = plain[0];
    c.count = plain[1];
    c.out = plain[2];
  }
  return c;
}

}  // namespace tahlos
