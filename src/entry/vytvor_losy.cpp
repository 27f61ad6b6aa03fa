/*
 * Deals numbers to the tickets from five decks, one per letter, and stores the result as a flat
 * byte file. VytvorLosy seeds once and repeats RozdejLosy until a deal succeeds. Each attempt
 * starts from full decks and overwrites the shared Losy.
 */
#include "entry/vytvor_losy.h"

#include <array>
#include <cstdint>

#include "base/globals.h"
#include "entry/losy.h"
#include "platform/io/console.h"
#include "platform/io/files.h"
#include "platform/runtime/halt.h"
#include "platform/host/random.h"

namespace tahlos {

namespace {

// One MaxRoz serves all five decks, because each ticket takes one card from every deck before it
// is lowered.
struct Balicky {
  std::array<std::array<uint8_t, MaxCislo + 1>, 6> Rozeber{};  // [letter][1..MaxRoz]
  int MaxRoz = 0;

  void InitRozeber() {
    for (int L = 1; L <= 5; ++L)
      for (int s = 1; s <= MaxCislo; ++s) Rozeber[L][s] = static_cast<uint8_t>((L - 1) * MaxCislo + s);
    MaxRoz = MaxCislo;
  }
};

int Nahodne(int max) { return Random(max) + 1; }

void SetridSloupce() {
  for (int t = 1; t <= PocetLosu; ++t)
    for (int L = 1; L <= 5; ++L)
      for (int slo = 1; slo <= 4; ++slo)
        for (int setr = slo + 1; setr <= 5; ++setr)
          if (Losy[t][L][slo] > Losy[t][L][setr]) std::swap(Losy[t][L][slo], Losy[t][L][setr]);
}

}  // namespace

bool RozdejLosy() {
  std::array<TMnozina, PocetLosuMax + 1> Mnoz{};
  Balicky b;
  b.InitRozeber();
  for (int slo = 1; slo <= 5; ++slo) {
    for (int Los = 1; Los <= PocetLosu; ++Los) {
      for (int bin = 1; bin <= 5; ++bin) {
        auto& deck = b.Rozeber[bin];
        auto volne = [&](int z) { return !Mnoz[Los][deck[z]]; };
        int Zvol = Nahodne(b.MaxRoz);
        if (!volne(Zvol)) {
          // The ticket already holds slo - 1 numbers of this letter, so a deck of more than slo
          // cards must contain a free one. Smaller decks are scanned first, as the redraw below
          // would otherwise never end.
          if (b.MaxRoz - slo <= 0) {
            int setr = 1;
            while (setr <= b.MaxRoz && !volne(setr)) ++setr;
            if (setr > b.MaxRoz) return false;
          }
          do Zvol = Nahodne(b.MaxRoz);
          while (!volne(Zvol));
        }
        Losy[Los][bin][slo] = deck[Zvol];
        Mnoz[Los][deck[Zvol]] = true;
        // Closes the gap so that the undealt cards stay in 1..MaxRoz once it is lowered.
        for (int s = Zvol; s < b.MaxRoz; ++s) deck[s] = deck[s + 1];
      }
      if (--b.MaxRoz == 0) b.InitRozeber();
    }
  }
  SetridSloupce();
  return true;
}

void VytvorLosy(int pokusu) {
  Randomize();
  bool hotovo = false;
  for (int pokus = 1; pokus <= pokusu && !hotovo; ++pokus) hotovo = RozdejLosy();
  if (!hotovo) {
    WriteLn("Vyskytla se necekana chyba. ! SPUSTE PROGRAM ZNOVU !");
    Exit(1);
  }
  BinFile f;
  if (f.CreateReplacing(Soubor) != 0)
    Fail("Cannot create the tickets file \"" + Soubor + "\": " + f.LastReason());
  // Ticket by ticket, letter by letter: ticket 2, letter 3, row 4 goes to BajtuLosu + 13.
  std::array<uint8_t, BajtuLosu * PocetLosuMax> data;
  for (int los = 1; los <= PocetLosu; ++los)
    for (int c = 1; c <= 5; ++c)
      for (int r = 1; r <= 5; ++r)
        data[static_cast<size_t>(BajtuLosu * (los - 1) + 5 * (c - 1) + (r - 1))] = Losy[los][c][r];
  f.BlockWrite(data.data(), static_cast<size_t>(BajtuLosu * PocetLosu));
  f.Close();
}

}  // namespace tahlos
