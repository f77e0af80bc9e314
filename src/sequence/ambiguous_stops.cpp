// Resolves R and Y letters that complete a stop codon either way they read.
#include "sequence/ambiguous_stops.h"

#include <cstddef>

#include "sequence/nucleotide.h"

namespace sequence {

void resolve_ambiguous_stops(std::vector<uint8_t>& codes, std::vector<uint8_t>& codes_as_read,
                             const std::vector<int32_t>& r_positions,
                             const std::vector<int32_t>& y_positions, double TAA_, double TAG_,
                             double TGA_) {
  if (!(TAA_ > 0)) return;
  const int64_t length = static_cast<int64_t>(codes.size());
  const auto at = [&](int64_t p) { return codes[static_cast<std::size_t>(p)]; };
  // A position qualifies while it is inside both arrays and still unknown.
  const auto unresolved = [&](int64_t p) {
    return p >= 0 && p < length && p < static_cast<int64_t>(codes_as_read.size()) &&
           at(p) == kCodeUnknown;
  };
  const auto resolve = [&](int64_t p, uint8_t code, uint8_t as_read) {
    codes[static_cast<std::size_t>(p)] = code;
    codes_as_read[static_cast<std::size_t>(p)] = as_read;
  };

  for (const int32_t r : r_positions) {
    const int64_t p = r;
    if (!unresolved(p)) continue;
    // T A R reads TAA or TAG.
    if (TAG_ > 0 && p > 1 && at(p - 2) == kCodeT && at(p - 1) == kCodeA)
      resolve(p, kCodeA, kCodeResolvedR);
    // T R A reads TAA or TGA.
    if (TGA_ > 0 && p > 0 && p < length - 1 && at(p - 1) == kCodeT && at(p + 1) == kCodeA)
      resolve(p, kCodeA, kCodeResolvedR);
  }
  for (const int32_t y : y_positions) {
    const int64_t p = y;
    if (!unresolved(p)) continue;
    // Y T A reads CTA or TTA: a reverse-strand TAG or TAA.
    if (TAG_ > 0 && p < length - 2 && at(p + 1) == kCodeT && at(p + 2) == kCodeA)
      resolve(p, kCodeT, kCodeResolvedY);
    // T Y A reads TCA or TTA: a reverse-strand TGA or TAA.
    if (TGA_ > 0 && p > 0 && p < length - 1 && at(p - 1) == kCodeT && at(p + 1) == kCodeA)
      resolve(p, kCodeT, kCodeResolvedY);
  }
}

}  // namespace sequence
