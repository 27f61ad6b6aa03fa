/*
 * Installs the maker of the side services, the present probe and the cue reader, then hands the
 * command line to TahlosMain.
 */
#include "entry/tahlos.h"
#include "platform/host/trace.h"
#include "platform/host/watch.h"
#include "entry/beside.h"
#include "entry/cue_context.h"
#include "screen/cekej.h"

int main(int argc, char** argv) {
  tahlos::SetBesideMaker(tahlos::MakeBeside);
  tahlos::SetPresentProbe(tahlos::StopSignColour);
  tahlos::SetCueContextReader(tahlos::GameCueContext);
  return tahlos::TahlosMain(argc, argv);
}
