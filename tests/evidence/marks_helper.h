// Test helpers: codon marks computed from a DNA string with the standard
// start (ATG, GTG, TTG) and stop (TAA, TAG, TGA) codons, and a builder that
// places codons at chosen frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/codon_flags.h"

namespace evidence::testing {

inline uint8_t codon_bits(const std::string& c) {
  if (c == "ATG") return model::kDirStart;
  if (c == "GTG") return model::kDirStart | 1;
  if (c == "TTG") return model::kDirStart | 2;
  if (c == "CAT") return model::kRevStart;
  if (c == "CAC") return model::kRevStart | 1;
  if (c == "CAA") return model::kRevStart | 2;
  if (c == "TAA" || c == "TAG" || c == "TGA") return model::kDirStop;
  if (c == "TTA" || c == "CTA" || c == "TCA") return model::kRevStop;
  return 0;
}

// One mark per nucleotide; the mark at k describes dna[k-2..k].
inline std::vector<uint8_t> marks_of(const std::string& dna) {
  std::vector<uint8_t> marks(dna.size(), 0);
  for (size_t k = 2; k < dna.size(); ++k) {
    uint8_t m = codon_bits(dna.substr(k - 2, 3));
    if (m != 0) m = static_cast<uint8_t>(m | (((k % 3) + 1) << model::kFrameShift));
    marks[k] = m;
  }
  return marks;
}

// Mark indices whose byte has `bit` set.
inline std::vector<int> with_bit(const std::vector<uint8_t>& marks, uint8_t bit) {
  std::vector<int> out;
  for (size_t k = 0; k < marks.size(); ++k) {
    if (marks[k] & bit) out.push_back(static_cast<int>(k));
  }
  return out;
}

// Appends filler and codons; put() returns the codon's mark index (its last
// nucleotide). G filler keeps plus-strand fixtures free of stray codons,
// C filler minus-strand ones.
struct DnaBuilder {
  std::string dna;
  char filler = 'G';

  void fill(int count) { dna.append(static_cast<size_t>(count), filler); }
  // Pads so that the codon's mark index is congruent to `frame` mod 3.
  int put(const std::string& codon, int frame) {
    dna.push_back(filler);
    while ((dna.size() + 2) % 3 != static_cast<size_t>(frame)) dna.push_back(filler);
    dna += codon;
    dna.push_back(filler);
    return static_cast<int>(dna.size()) - 2;
  }
  // Appends right after the current end (no padding); returns the mark index.
  int append(const std::string& codons) {
    dna += codons;
    return static_cast<int>(dna.size()) - 1;
  }
  int size() const { return static_cast<int>(dna.size()); }
};

}  // namespace evidence::testing
