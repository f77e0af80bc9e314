// The orfcall entry point: settings, log stream, models, record loop.
#include "driver/run.h"

namespace driver {

int run_orfcall(int, char**) { return 1; }

}  // namespace driver
