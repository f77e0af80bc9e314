// GFFprok: the evidence store carried by the sequence record.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "evidence/segment.h"

namespace evidence {

class GFFprok {
 public:
  virtual ~GFFprok() = default;

  // Per-sequence checks, called by the FASTA reader after a record is
  // encoded: drops segments ending beyond the sequence, masks "M" regions
  // (codes become 4) and records them in lastMasked.
  void checkSequence(const std::string& name, uint8_t* codes, int32_t length);

  std::vector<std::pair<int32_t, int32_t>> lastMasked;  // 0-based inclusive ranges masked by the last checkSequence
  RegionMap plusRegions;   // plus-strand regions, keyed by stop mark index
  RegionMap minusRegions;  // minus-strand regions
  IdMap plusIds;           // plus-strand ids
  IdMap minusIds;          // minus-strand ids
};

}  // namespace evidence
