#include "entry/tahlos.h"
#include "platform/host/watch.h"
#include "entry/beside.h"

int main(int argc, char** argv) {
  tahlos::SetBesideMaker(tahlos::MakeBeside);
  return tahlos::TahlosMain(argc, argv);
}
