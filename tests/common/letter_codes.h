// Nucleotide codes of a letter string, through the reader's letter table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sequence/nucleotide.h"

namespace orfwise_testing {

inline std::vector<uint8_t> encode(const std::string& letters) {
  static constexpr sequence::LetterTable table = sequence::make_letter_table();
  std::vector<uint8_t> codes;
  for (const char c : letters) codes.push_back(table[static_cast<unsigned char>(c)]);
  return codes;
}

}  // namespace orfwise_testing
