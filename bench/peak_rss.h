// Peak resident set size of the benchmark process.
#pragma once

#include <sys/resource.h>

// KiB on Linux.
inline long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
