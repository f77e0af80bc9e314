// FatalExit: the one way deep code ends the run after printing its message.
#pragma once

namespace base {

// Thrown after the message of a fatal error has been written. Only main()
// catches it and returns its status, so destructors close every open file.
struct FatalExit {
  int status = 1;
};

}  // namespace base
