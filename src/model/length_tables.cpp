// Gene-length and intergenic-length tables of a model, in natural logs.
//
// Everything is computed in log space: for genes of many kilobases the
// weights e^(-L/c) underflow to 0 in double precision long before their
// logs stop being meaningful.
#include "model/length_tables.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "base/format.h"
#include "model/messages.h"

namespace model {
namespace {

// ln of sum of exp(v) over the entries > kLogZero of v[0..count); kLogZero when none.
double log_sum_exp(const std::vector<double>& v, size_t count) {
  double top = kLogZero;
  for (size_t i = 0; i < count; ++i) top = std::max(top, v[i]);
  if (top <= kLogZero) return kLogZero;
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    if (v[i] > kLogZero) sum += std::exp(v[i] - top);
  }
  return top + std::log(sum);
}

// Subtracts the normaliser from every possible entry. With an empty
// normalising range no length is possible at all.
void normalise(std::vector<double>& v, double log_total) {
  for (double& x : v) x = (x > kLogZero && log_total > kLogZero) ? x - log_total : kLogZero;
}

}  // namespace

bool build_coding_length_tables(MLOAD& m, int n) {
  if (m.MAXC > n && !m.coding_length.empty()) return true;
  m.coding_length.clear();
  m.coding_length.shrink_to_fit();
  m.partial_coding_length.clear();
  m.partial_coding_length.shrink_to_fit();
  if (m.CDEC == 0) {
    base::write_error(msg::kMissingCodingDecay);
    return false;
  }
  const size_t N = static_cast<size_t>(std::max({n, m.MAXC, 0}));
  std::vector<double> coding, partial;
  try {
    coding.assign(N + 1, kLogZero);
  } catch (const std::bad_alloc&) {
    base::write_error(msg::kCodingTableNoMemory);
    return false;
  }
  try {
    partial.assign(N + 1, kLogZero);
  } catch (const std::bad_alloc&) {
    base::write_error(msg::kPartialTableNoMemory);
    return false;
  }
  const double c = m.CDEC;
  const double log_norm = std::log(2 * c * c * c);
  for (size_t i = 0; i <= N; ++i) {
    const double L = static_cast<double>(i + 1);
    if (L < m.MINC) continue;
    // Tail of the gamma(3, c) distribution beyond L, divided by c.
    partial[i] = std::log(L * L + 2 * c * L + 2 * c * c) - L / c - log_norm;
    // Gamma(3, c) density L^2 e^(-L/c) / (2c^3), on whole codons only.
    if ((i + 1) % 3 == 0) coding[i] = 2 * std::log(L) - L / c - log_norm;
  }
  // Normalise over lengths 1..MAXC, whatever the table's own length.
  const size_t range = static_cast<size_t>(std::max(m.MAXC, 0));
  normalise(coding, log_sum_exp(coding, range));
  normalise(partial, log_sum_exp(partial, range));
  m.coding_length = std::move(coding);
  m.partial_coding_length = std::move(partial);
  return true;
}

bool build_noncoding_length_table(MLOAD& m, int n) {
  if (m.MAXN > n && !m.noncoding_length.empty()) return true;
  m.noncoding_length.clear();
  m.noncoding_length.shrink_to_fit();
  if (m.NDEC == 0) {
    base::write_error(msg::kMissingNoncodingDecay);
    return false;
  }
  const size_t M = static_cast<size_t>(std::max({n, m.MAXN, 0}));
  std::vector<double> table;
  try {
    table.assign(M + 9, kLogZero);
  } catch (const std::bad_alloc&) {
    base::write_error(msg::kNoncodingTableNoMemory);
    return false;
  }
  // Geometric lengths with continuation probability q = e^(-1/NDEC).
  const double log_q = -1.0 / m.NDEC;
  const double log_stop = std::log(-std::expm1(log_q));  // ln(1 - q), exact for large NDEC
  for (size_t i = 0; i <= M; ++i) table[8 + i] = log_stop + static_cast<double>(i) * log_q;
  for (size_t j = 1; j < 8; ++j) table[j] = log_stop;
  table[0] = kLogZero;
  m.noncoding_length = std::move(table);
  return true;
}

}  // namespace model
