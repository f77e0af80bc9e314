// Resolves R and Y letters that complete a stop codon either way they read.
#pragma once

#include <cstdint>
#include <vector>

namespace sequence {

// Runs after the Markov image and before the codon marks, and only when the
// model's TAA_ is above 0. An R at p becomes A (codes_as_read 5) for T A R
// (with TAG_ > 0) or T R A (with TGA_ > 0); a Y at p becomes T (codes_as_read
// 6) for Y T A (TAG_ > 0) or T Y A (TGA_ > 0). R positions are resolved
// first, each list in order. Only positions whose code is still unknown (4)
// change; positions outside the arrays are ignored.
void resolve_ambiguous_stops(std::vector<uint8_t>& codes, std::vector<uint8_t>& codes_as_read,
                             const std::vector<int32_t>& r_positions,
                             const std::vector<int32_t>& y_positions, double TAA_, double TAG_,
                             double TGA_);

}  // namespace sequence
