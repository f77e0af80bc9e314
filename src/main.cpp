// orfcall: finds protein-coding genes in prokaryotic DNA.
#include "base/fatal_exit.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  try {
    return driver::run_orfcall(argc, argv);
  } catch (const base::FatalExit& fatal) {
    return fatal.status;
  }
}
