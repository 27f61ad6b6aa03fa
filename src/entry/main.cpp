#include "entry/tahlos.h"
#include "platform/watch.h"
#include "state/beside.h"

int main(int argc, char** argv) {
  tahlos::SetBesideMaker(tahlos::MakeBeside);
  return tahlos::TahlosMain(argc, argv);
}
