/*
 * Mixes a voice queue and overlapping effects into 16-bit mono blocks, on a frame clock that
 * Render alone moves. Open decides whether an announcement is taken; the voice words then given to
 * Play join the newest announcement or are refused with it, while effects bypass that queue.
 * Render takes due words out of said_ one at a time, adds the effects and passes both mixes
 * through ducking and limiting. VoiceFreeAt predicts waits with the same start rule that
 * StartNextWord later applies, so the two have to change together.
 */
#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tahlos {

namespace {

// The widening comes before the multiplication: in 32 bits the product would overflow from about
// 97 seconds on. 300 ms gives 13230 frames.
constexpr uint64_t Frames(uint32_t ms) { return uint64_t{ms} * kSoundRate / 1000; }

size_t Index(facts::Announce kind) { return static_cast<size_t>(kind); }

}  // namespace

Mixer::Mixer(int volume) : gain_(static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f) {}

bool Mixer::VoiceBusy() const {
  // Looking for words, not for announcements, matters: the last announcement stays in said_ after
  // its words are spoken, so that later ones can still join it.
  return speaking_ || std::any_of(said_.begin(), said_.end(), [](const Announcement& a) { return !a.words.empty(); });
}

// The frame at which the voice would have said every word it holds.
uint64_t Mixer::VoiceFreeAt() const {
  uint64_t free = speaking_ ? speaking_->End() : position_;
  uint64_t last_end = speaking_ ? speaking_->End() : said_until_;
  for (const Announcement& a : said_)
    for (const Word& w : a.words) {
      // A word waits for the voice, for its own naming and for its pause. If the word before ends
      // at frame 1000, a pause of 500 and 2000 samples move free to 3500.
      free = std::max({free, w.named, w.pause == 0 ? 0 : last_end + w.pause}) + w.clip->samples.size();
      last_end = free;
    }
  return free;
}

void Mixer::CountDropped(const Announcement& a) {
  ++tally_.dropped[Index(a.kind)];
  dropped_ += a.words.size();
}

// Drops, whole, every announcement of this kind not yet begun.
void Mixer::DropWaiting(facts::Announce kind) {
  std::erase_if(said_, [&](const Announcement& a) {
    // A begun announcement is kept even between two of its words, so nothing is cut off halfway.
    if (a.begun || a.kind != kind) return false;
    CountDropped(a);
    return true;
  });
}

bool Mixer::Open(facts::Announce kind, uint64_t at) {
  using facts::Announce;
  if (kind == Announce::Continues) return !open_dropped_;
  const uint64_t named = std::max(at, position_);
  ++tally_.opened[Index(kind)];
  // Superseded ball calls go before the voice is measured, so the time they would have taken no
  // longer counts as lateness.
  if (kind == Announce::Ball) DropWaiting(Announce::Ball);
  if (VoiceFreeAt() > named + Frames(kShortTimeMs)) DropWaiting(Announce::Expendable);
  // Measured again after the drops. The min keeps the unsigned difference at zero when the voice
  // is free before the naming: free at 50000 and named at 20000 gives 30000 frames, within the
  // 44100 of kShortTimeMs.
  const uint64_t wait = VoiceFreeAt() - std::min(VoiceFreeAt(), named);
  const bool take = (kind != Announce::Expendable || wait <= Frames(kShortTimeMs)) &&
                    (kind != Announce::Said || wait <= Frames(kMaxVoiceLagMs));
  // Said and done: nothing more joins the one before.
  while (!said_.empty() && said_.front().words.empty()) said_.pop_front();
  open_dropped_ = !take;
  if (take) {
    said_.push_back(Announcement{kind, named, false, 0, {}});
  } else {
    ++tally_.dropped[Index(kind)];
  }
  return take;
}

std::optional<long> Mixer::Play(std::shared_ptr<const Clip> clip, Channel channel, uint64_t at) {
  if (!clip || clip->samples.empty()) return std::nullopt;
  const uint64_t named = std::max(at, position_);
  if (channel == Channel::Effects) {
    // Sameness is the identity of the clip object, not equality of samples.
    const auto again = [&](const Playing& p) { return p.clip == clip && named < p.start + Frames(kRepeatMs); };
    if (std::any_of(effects_.begin(), effects_.end(), again)) return std::nullopt;
    effects_.push_back(Playing{std::move(clip), named, ++numbered_});
    return numbered_;
  }
  if (open_dropped_) {
    ++dropped_;
    return std::nullopt;
  }
  // A word before any announcement opens one of its own.
  if (said_.empty()) said_.push_back(Announcement{facts::Announce::Said, named, false, 0, {}});
  Announcement& a = said_.back();
  // given counts words already spoken too, which words.size() would not: the letter may have left
  // the queue before its number arrives. Only the second word of a ball's call gets the pause.
  const uint64_t pause = a.kind == facts::Announce::Ball && a.given == 1 ? kLetterPauseFrames : 0;
  ++a.given;
  a.words.push_back(Word{std::move(clip), named, ++numbered_, pause});
  return numbered_;
}

// Adds the part of p that falls into the frames from `from` on.
void Mixer::MixInto(std::vector<float>& mix, uint64_t from, const Playing& p) {
  const uint64_t to = from + mix.size();
  // Only the overlap is added: a block of 500 frames from 1000 and a clip starting at 1200 fill
  // mix[200] to mix[499]. Without overlap begin is not below end and the loop does nothing.
  const uint64_t begin = std::max(from, p.start);
  const uint64_t end = std::min(to, p.End());
  const float* src = p.clip->samples.data();
  for (uint64_t f = begin; f < end; ++f) mix[f - from] += src[f - p.start];
}

// The voice's next word, when it is due before `to`: the first waiting word
// of the first announcement, at `from` or when it was named.
bool Mixer::StartNextWord(uint64_t from, uint64_t to) {
  while (said_.size() > 1 && said_.front().words.empty()) said_.pop_front();
  if (said_.empty() || said_.front().words.empty()) return false;
  Announcement& a = said_.front();
  const Word& next = a.words.front();
  const uint64_t start = std::max({from, next.named, next.pause == 0 ? 0 : said_until_ + next.pause});
  // A word not due in this block stays queued with nothing changed, and the next block asks again.
  if (start >= to) return false;
  if (!a.begun && a.kind == facts::Announce::Ball)
    tally_.longest_ball_wait = std::max(tally_.longest_ball_wait, start - a.named);
  a.begun = true;
  speaking_ = Playing{std::move(a.words.front().clip), start, a.words.front().number};
  // Kept apart from speaking_, which is cleared when the word ends, so that a pause can still be
  // measured from that end in a later block.
  said_until_ = speaking_->End();
  starts_.emplace_back(start, a.words.front().number);
  a.words.pop_front();
  return true;
}

void Mixer::RenderVoice(uint64_t to) {
  uint64_t from = position_;
  while (speaking_ || StartNextWord(from, to)) {
    MixInto(mix_, position_, *speaking_);
    const uint64_t begin = std::max(position_, speaking_->start), end = std::min(to, speaking_->End());
    std::fill(voice_on_.begin() + static_cast<long>(begin - position_), voice_on_.begin() + static_cast<long>(end - position_), 1);
    // The word runs on into the next block, so speaking_ stays set. Otherwise the loop goes on
    // from its end, and several short words can fit in one block.
    if (speaking_->End() > to) return;
    from = speaking_->End();
    speaking_.reset();
  }
}

void Mixer::Render(int16_t* out, size_t frames) {
  mix_.assign(frames, 0.0f);
  effects_mix_.assign(frames, 0.0f);
  voice_on_.assign(frames, 0);
  const uint64_t to = position_ + frames;
  const size_t told = starts_.size();
  RenderVoice(to);
  for (const Playing& p : effects_) {
    MixInto(effects_mix_, position_, p);
    if (p.start >= position_ && p.start < to) starts_.emplace_back(p.start, p.number);
  }
  // Only this block's entries are sorted, as earlier ones all began before it. On equal frames the
  // voice comes before the effects, the order in which they were added.
  std::stable_sort(starts_.begin() + static_cast<long>(told), starts_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::erase_if(effects_, [to](const Playing& p) { return p.End() <= to; });
  MixDown(out, frames);
  // Moved last, because the mixing above takes position_ as the first frame of the block.
  position_ = to;
}

// The voice, the effects ducked under it, at the volume, through the limiter.
void Mixer::MixDown(int16_t* out, size_t frames) {
  constexpr float kDuckStep = (1.0f - kDuckedGain) / kDuckRampFrames;
  const float release = 1.0f / kLimiterReleaseFrames;
  for (size_t i = 0; i < frames; ++i) {
    const float target = voice_on_[i] ? kDuckedGain : 1.0f;
    // Moves by at most one step a frame and stops exactly at the target, so the full way between 1
    // and 0.28 takes 441 frames. duck_ lasts across blocks, which lets a ramp cross their border.
    duck_ = duck_ > target ? std::max(target, duck_ - kDuckStep) : std::min(target, duck_ + kDuckStep);
    const float level = (mix_[i] + effects_mix_[i] * duck_) * gain_;
    limit_ += (1.0f - limit_) * release;
    // The gain closes a fixed share of the remaining gap each frame and would only creep towards
    // 1; this ends the approach.
    if (limit_ > 0.9999f) limit_ = 1.0f;
    // Acts on the same frame as the peak: a level of 1.94 sets limit_ to 0.5, which brings it to
    // 0.97.
    if (std::abs(level) * limit_ > kCeiling) limit_ = kCeiling / std::abs(level);
    const long s = std::lround(level * limit_ * 32767.0f);
    out[i] = static_cast<int16_t>(std::clamp(s, -32767L, 32767L));
  }
}

}  // namespace tahlos
