// The journal: at every stop of a draw (its pause, and the stops that end a
// dice award and a wheel of fortune inside it) the whole game goes to a file
// beside the tickets file (TAHLOS_JOURNAL, or the tickets file + ".show"), so
// that a show ended by accident (the quit dialog, a closed window, a kill, a
// power cut) can be taken up again at that stop. It stands beside the show:
// it reads the game's state at those stable points and charges no
// clock time; to go on, it puts the state back and redraws the screen with
// the show's own routines.
#pragma once

#include <string>

#include "draw/tah.h"

namespace tahlos::journal {

// Whether this run keeps a journal at all (TAHLOS_JOURNAL=off: none).
bool Kept();

// The journal's file for the tickets file of this run.
std::string JournalPath(const std::string& tickets_path);

// Before anything is written: takes the journal's lock (a file beside it
// holding this process's id) for the whole run. A show that holds it
// already on the same journal stops this one, named in one line.
void Claim(const std::string& tickets_path);

// `init` has made new tickets: the journal of the old ones goes. Only a
// journal goes: any other file (or device) of that name stays.
void ForgetOldShow(const std::string& tickets_path);

// Before graphics, once the tickets are loaded: finds the journal and, when
// it is this show's, asks (or TAHLOS_RESUME answers) whether to go on. True:
// the game's state is back in place and the show goes on from its pause.
// A journal that is not this show's is named in one line and left alone.
bool OfferResume(const std::string& tickets_path);

// From here on the journal is written after every draw.
void Start(const std::string& tickets_path);

// What each stop of a draw calls once Start has run: takes in the draw as
// the audience sees it there and hands the journal to the disk's own thread.
void AfterDraw(const StavPrubehu& p, Zastavka z);

// Draws what the audience saw at the journaled pause on the main screen just
// built, then goes on with the game from that pause.
void GoOnWithShow();

// The show has run to the end of its credits: the journal goes.
void End();

// The program ends (by any way): the last journal goes to the disk first.
void Flush();

// The program ends: the journal's lock goes (after Flush).
void Release();

}  // namespace tahlos::journal
