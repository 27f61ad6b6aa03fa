/*
 * Chooses which recording is said for a cue. A ball's call arrives as several cues, its letter
 * first and its number words after, and the pace picked at the letter is kept in slow_ so that the
 * numbers match it. Some other cues are swapped for a fuller sentence built from the CueContext.
 * Substitutes go through CueLibrary::FindSaid, which turns to the cue's own file when it finds no
 * recording to put in its place.
 */
#include "platform/sound/caller_words.h"

#include <vector>

#include "facts/show_facts.h"

namespace tahlos {

namespace {

std::string_view NameOf(std::string_view cue_path) {
  const std::string_view folder = facts::kCueFolder;
  return cue_path.starts_with(folder) ? cue_path.substr(folder.size()) : std::string_view();
}

bool IsBallLetter(std::string_view name) { return facts::AnnouncementOf(name, "") == facts::Announce::Ball; }

// A number word of a ball's call: digits and the ball's suffix.
bool IsBallNumber(std::string_view name) {
  // The name must be longer than the suffix, or the bare suffix would pass as a number: an empty
  // string holds no non-digit either.
  const std::string_view suffix = facts::kNumberSuffix;
  if (name.size() <= suffix.size() || !name.ends_with(suffix)) return false;
  return name.substr(0, name.size() - suffix.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

std::string Slow(std::string_view name) { return facts::kSlowPrefix + std::string(name); }

CueContextReader& Reader() {
  static CueContextReader reader = nullptr;
  return reader;
}

}  // namespace

void SetCueContextReader(CueContextReader reader) { Reader() = reader; }
// Without a reader the context is all zero, which rules out the slow call and both special
// sentences in Find.
CueContext ReadCueContext() { return Reader() != nullptr ? Reader()() : CueContext{}; }

std::vector<std::string> BallNumberCues(uint8_t number) {
  const std::string suffix = facts::kNumberSuffix;
  if (number <= 20) return {std::to_string(number) + suffix};
  // 47 gives 40 and 7; 40 gives 40 alone, since its unit is zero.
  std::vector<std::string> cues = {std::to_string(number / 10 * 10) + suffix};
  if (number % 10 != 0) cues.push_back(std::to_string(number % 10) + suffix);
  return cues;
}

std::string WaitingCountCue(uint8_t waiting) {
  if (waiting == 0 || waiting > facts::kMostTickets) return {};
  return facts::kWaitingCountPrefix + std::to_string(waiting) + ".wav";
}

// The slow words of this ball's call, the pause and the margin end before
// the next ball can be named at this pace. A word not read yet counts as
// too long.
bool CallerWords::SlowCallFits(CueLibrary& library, std::string_view letter, const CueContext& context) {
  if (context.ball == 0) return false;
  std::vector<std::string> words = {std::string(letter)};
  for (const std::string& number : BallNumberCues(context.ball)) words.push_back(number);
  uint64_t frames = 0;
  for (const std::string& word : words) {
    // Looking a word up also queues its file if it is not read yet, so a call refused now may fit
    // for a later ball.
    const CueSound sound = library.FindSaid(facts::kCueFolder + word, Slow(word));
    if (!sound.clip) return false;
    frames += sound.clip->samples.size();
  }
  const uint64_t room_ms = uint64_t{context.pace_ms} + facts::kBallRiseMs - facts::kCallMarginMs;
  return frames * 1000 / kSoundRate + facts::kLetterPauseMs <= room_ms;
}

CueSound CallerWords::Find(CueLibrary& library, std::string_view cue_path, const CueContext& context) {
  const std::string_view name = NameOf(cue_path);
  if (IsBallLetter(name)) {
    slow_ = SlowCallFits(library, name, context);
  } else if (!IsBallNumber(name)) {
    // A cue that is no part of a ball's call ends it, so a number word named later without a
    // letter is said at the normal pace.
    slow_ = false;
  }
  if (slow_) return library.FindSaid(cue_path, Slow(name));
  if (name == facts::kPlays && context.duel_pair) return library.FindSaid(cue_path, facts::kPlaysPair);
  if (name == facts::kWaitingForBingo) {
    const std::string sentence = WaitingCountCue(context.waiting);
    if (!sentence.empty()) return library.FindSaid(cue_path, sentence);
  }
  return library.Find(cue_path);
}

}  // namespace tahlos
