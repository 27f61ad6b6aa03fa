/*
 * Plays the announcements through HrajSoubor; LosCislo forms the number's cue name from its digits
 * and facts::kNumberSuffix.
 */
#include "screen/zvuky.h"

#include "base/nastr.h"
#include "facts/show_facts.h"
#include "platform/host/crt.h"

namespace tahlos {

void LosCislo(uint8_t los) {
  HrajSoubor(facts::kTicketNumber);
  HrajSoubor(NaStr(los) + facts::kNumberSuffix);
  Delay(50);
}

void LosCisloA() { HrajSoubor(facts::kAnd); }

void Potlesk() { HrajSoubor(facts::kApplause); }

}  // namespace tahlos
