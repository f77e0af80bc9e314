// Sequence letters laid out in lines of 60, as in the FASTA sections.
#include "report/sequence_lines.h"

namespace report {

void append_sequence_lines(std::string& out, std::string_view letters, std::string_view prefix) {
  out.append(prefix);
  for (size_t at = 0; at < letters.size(); at += kLettersPerLine) {
    if (at > 0) {
      out.push_back('\n');
      out.append(prefix);
    }
    out.append(letters.substr(at, kLettersPerLine));
  }
}

}  // namespace report
