/*
 * Builds a CueContext from the game's globals, with 0 for a missing ball or waiting count; a duel
 * counts only with two different contestants.
 */
#include "entry/cue_context.h"

#include "base/globals.h"

namespace tahlos {

CueContext GameCueContext() {
  CueContext c;
  const uint16_t draws = DrawsOn(BoardBalls);
  c.ball = draws == 0 ? 0 : BoardBalls[draws];
  c.pace_ms = DelayTime;
  c.waiting = WaitingShown.empty() ? 0 : WaitingShown.back();
  c.duel_pair = Probiha == Faze::Zvonkohra && Hrac1 != 0 && Hrac1 != Hrac2;
  return c;
}

}  // namespace tahlos
