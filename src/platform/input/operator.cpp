#include "platform/input/operator.h"

#include <algorithm>

#include "facts/show_facts.h"
#include "platform/input/input_sink.h"
#include "platform/input/pc_key.h"

namespace tahlos {

AutoOperator::AutoOperator(uint64_t seed) : rng_(seed ^ 0x6f70657261746f72ULL) {}

uint32_t AutoOperator::Around(uint32_t ms) {
  std::uniform_int_distribution<uint32_t> spread(ms * 4 / 5, ms * 6 / 5);
  return spread(rng_);
}

void AutoOperator::Tick(uint32_t now, InputSink& host) {
  if (!host.InGraphics()) return;
  if (!started_) {
    started_ = true;
    next_right_ = now + Around(kRightClickEveryMs);
    next_space_ = now + Around(kSpaceEveryMs);
  }
  if (release_right_at_ && now >= *release_right_at_) {
    host.FeedButton(kRightButton, false);
    release_right_at_.reset();
  }
  if (release_left_at_ && now >= *release_left_at_) {
    host.FeedButton(kLeftButton, false);
    release_left_at_.reset();
  }
  // A move is always followed by its click, even while the duel has the
  // cursor hidden for a moment to draw the frame that follows it.
  if (bell_click_at_ && now >= *bell_click_at_ && !release_left_at_) {
    host.FeedButton(kLeftButton, true);
    release_left_at_ = now + kClickHoldMs;
    bell_click_at_.reset();
  }
  if (host.CursorShown()) {
    if (!bell_move_at_ && !bell_click_at_) bell_move_at_ = now + Around(kRightClickEveryMs / 2);
    if (bell_move_at_ && now >= *bell_move_at_) {
      int k = std::uniform_int_distribution<int>(1, facts::kMostBells)(rng_);
      host.FeedMotion(facts::BellScreenX(k), facts::kBellScreenY);
      bell_move_at_.reset();
      bell_click_at_ = now + kBellClickAfterMoveMs;
    }
    // Right clicks wait until the cursor has stayed hidden a while, not for
    // the moments the duel hides it to draw.
    next_right_ = std::max(next_right_, now + kRightClickEveryMs);
  } else {
    bell_move_at_.reset();
    if (!bell_click_at_ && now >= next_right_) {
      if (!release_right_at_) {
        host.FeedButton(kRightButton, true);
        release_right_at_ = now + kClickHoldMs;
      }
      next_right_ = now + Around(kRightClickEveryMs);
    }
  }
  if (now >= next_space_) {
    host.FeedKey(PcKey{32, 57});
    next_space_ = now + Around(kSpaceEveryMs);
  }
}

uint32_t AutoOperator::NextDue() const {
  if (!started_) return UINT32_MAX;
  uint32_t due = std::min(next_right_, next_space_);
  for (const auto& t : {release_right_at_, release_left_at_, bell_move_at_, bell_click_at_})
    if (t) due = std::min(due, *t);
  return due;
}

}  // namespace tahlos
