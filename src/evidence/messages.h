// Fixed messages of the evidence reader, the evidence store and the evidence
// rules. Each is printed byte for byte: fatal errors to stderr, rejected lines
// and counters to the log stream, segment warnings to stdout.
#pragma once

namespace evidence::msg {

// Fatal errors of the reader (stderr).
constexpr const char* kFileNameMissing = "error, GFF file name is missing\n";
constexpr const char* kCannotOpen = "error on open GFF file: %s\n";

// Rejected lines (log; each followed by a line end and the line itself).
constexpr const char* kLineStartsWithTab = "ignored GFF line; line starts with TAB";
constexpr const char* kNineFields = "ignored GFF line; 9 TAB delimited fields are expected";
constexpr const char* kStartBelowOne = "ignored GFF line; start position less then 1";
constexpr const char* kEndBelowOne = "ignored GFF line; end position less then 1";
constexpr const char* kEndBeforeStart =
    "ignored GFF line; end position is less than start position";
constexpr const char* kBadStrand = "ignored GFF line; unexpected value for strand";
constexpr const char* kBadPhase = "ignored GFF line; unexpected value for phase";
constexpr const char* kUnsupportedType = "ignored GFF line; unsupported type found on line: %lld\n";

// Reader counters (log).
constexpr const char* kLinesInFile = "GFF lines in file: %lld\n";
constexpr const char* kLinesSelected = "GFF lines selected: %lld\n";

// Store (log).
constexpr const char* kStrandRequired =
    "GFF record ignored, strand must be defined for this feature\n";
constexpr const char* kOutOfSequence = "GFF record ignored, end position is out of sequence\n";

// Rules (stdout). Segment warnings take seqid, start, end (1-based) and strand.
constexpr const char* kContradicting = "warning: contradicting external data: %d %d\n";
constexpr const char* kNotDivisible =
    "Warning, segment was ignored. Length of coding sequence is not divisible by three: "
    "%s\t%d\t%d\t%c\n";
constexpr const char* kInternalStopPlus =
    "Warning, segment was ignored. Internal stop codon was found at position %d : %s\t%d\t%d\t%c\n";
constexpr const char* kInternalStopMinus =
    "Warning, segment was ignored. Internal stop codon was found at position %d for "
    "%s\t%d\t%d\t%c\n";
constexpr const char* kStopNotFound =
    "Warning, segment was ignored. Stop codon was not found: %s\t%d\t%d\t%c\n";
constexpr const char* kStartNotFound =
    "Warning, segment was ignored. Start codon was not found: %s\t%d\t%d\t%c\n";
constexpr const char* kStrandNotSpecified =
    "Warning, segment was ignored. Strand was not specified: %s\t%d\t%d\t%c\n";
constexpr const char* kInputOrfs = "Input PLUS ORFs %zu\n";

}  // namespace evidence::msg
