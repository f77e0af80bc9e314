// Sequence letters laid out in lines of 60, as in the FASTA sections.
#pragma once

#include <string>
#include <string_view>

namespace report {

constexpr size_t kLettersPerLine = 60;

// Appends `prefix` and the letters, with a line end and `prefix` again after
// every full line of 60 letters that more letters follow. No line end at the
// close, so a length that is a multiple of 60 leaves no empty line.
void append_sequence_lines(std::string& out, std::string_view letters,
                           std::string_view prefix = {});

}  // namespace report
