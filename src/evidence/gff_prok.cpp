// GFFprok: the evidence store carried by the sequence record.
#include "evidence/gff_prok.h"

namespace evidence {

void GFFprok::checkSequence(const std::string&, uint8_t*, int32_t) { lastMasked.clear(); }

}  // namespace evidence
