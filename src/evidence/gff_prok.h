// GFFprok: the evidence store carried by the sequence record.
#pragma once

#include <cstdint>
#include <string>

#include "evidence/segment.h"

namespace evidence {

class GFFprok {
 public:
  virtual ~GFFprok() = default;

  // Per-sequence checks, called by the FASTA reader after a record is
  // encoded: drops segments ending beyond the sequence, masks "M" regions.
  void checkSequence(const std::string& name, uint8_t* codes, int32_t length);

  RegionMap plusRegions;   // plus-strand regions, keyed by stop mark index
  RegionMap minusRegions;  // minus-strand regions
  IdMap plusIds;           // plus-strand ids
  IdMap minusIds;          // minus-strand ids
};

}  // namespace evidence
