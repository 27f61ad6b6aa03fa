#include "entry/tahlos.h"

int main(int argc, char** argv) { return tahlos::TahlosMain(argc, argv); }
