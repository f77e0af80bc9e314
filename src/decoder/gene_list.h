// bestType and List: the predicted genes of one record, left to right.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <utility>

namespace decoder {

// One predicted gene. Coordinates are 1-based, inclusive, leftEnd <= rightEnd.
struct bestType {
  int number = 0;            // gene number, consecutive over the whole run
  int leftEnd = 0;           // leftmost nucleotide, start or stop codon included
  int rightEnd = 0;          // rightmost nucleotide
  char strand = '+';         // '+' or '-'
  char geneClass = '1';      // '1', '2' or '3'
  char leftMark = ' ';       // ' ' or '<' (incomplete at the left end)
  char rightMark = ' ';      // ' ' or '>' (incomplete at the right end)
  int rbsSpacer = 255;       // spacer or motif position; -1 no RBS; 255 no start info
  double rbsScore = 0;       // RBS score of the start; 0 without start info
  char evidenceFlag = 0;     // 1 if an end is a stop codon named by evidence
  char evidenceMark[3] = {'_', '_', 0};  // "_S", "S_" or "__"
  std::string text;          // output lines collected by the writers
  double startCoding = 0;    // bestCoding of the start entry
  uint8_t startFlags = 0;    // flags of the start entry
  double geneScore = 0;      // coding vs non-coding log-odds, 0 until computed
};

// Doubly linked list that owns its records.
template <class T>
class List {
 public:
  virtual ~List() = default;
  virtual void clear() { nodes_.clear(); }
  virtual void append(T record) { nodes_.push_back(std::move(record)); }
  virtual void prepend(T record) { nodes_.push_front(std::move(record)); }

  bool empty() const { return nodes_.empty(); }
  size_t size() const { return nodes_.size(); }
  typename std::list<T>::iterator begin() { return nodes_.begin(); }
  typename std::list<T>::iterator end() { return nodes_.end(); }
  typename std::list<T>::const_iterator begin() const { return nodes_.begin(); }
  typename std::list<T>::const_iterator end() const { return nodes_.end(); }
  T& front() { return nodes_.front(); }

 private:
  std::list<T> nodes_;
};

using GeneList = List<bestType>;

}  // namespace decoder
