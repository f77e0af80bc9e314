// The orfcall entry point: settings, log stream, models, record loop.
#pragma once

namespace driver {

// Runs orfcall and returns the process exit status (0 success, 1 failure).
int run_orfcall(int argc, char** argv);

}  // namespace driver
