// Test helper: writes valid model texts with random, normalised chains.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/format.h"

namespace model::testing {

struct ModelRecipe {
  int order = 2;
  uint32_t seed = 20240611;  // fixed default; tests print it on failure
  std::string name = "fixture";
  bool with_cod3 = false;
  bool with_rbs = true;
  bool with_phmm = true;
  // Scalar keys in file order; tests edit or drop them.
  std::vector<std::pair<std::string, std::string>> scalars = {
      {"ATG_", "0.85"}, {"GTG_", "0.10"}, {"TTG_", "0.05"}, {"CTG_", "0"},    {"TAA_", "0.6"},
      {"TAG_", "0.1"},  {"TGA_", "0.3"},  {"MINC", "90"},   {"MAXC", "3000"}, {"MAXN", "400"},
      {"NDEC", "120"},  {"CDEC", "350"},  {"CDCD", "0.05"}, {"CD1P", "0.7"},  {"CD2P", "0.3"},
  };
};

// Joint word distribution: `words` positive weights summing to 1.
inline std::vector<double> random_joint(std::mt19937& rng, size_t words) {
  std::uniform_real_distribution<double> weight(0.05, 1.0);
  std::vector<double> v(words);
  double sum = 0;
  for (double& x : v) sum += (x = weight(rng));
  for (double& x : v) x /= sum;
  return v;
}

inline void append_values(std::string& out, const char* key, const std::vector<double>& v) {
  out += key;
  for (size_t i = 0; i < v.size(); ++i)
    base::append_format(out, "%s%.17g", i % 6 == 0 ? "\n" : " ", v[i]);
  out += "\n";
}

// Interleaves three columns into the 3-values-per-word layout.
inline std::vector<double> three_frame(std::mt19937& rng, size_t words) {
  std::vector<double> cols[3] = {random_joint(rng, words), random_joint(rng, words),
                                 random_joint(rng, words)};
  std::vector<double> chain(3 * words);
  for (size_t m = 0; m < words; ++m)
    for (size_t f = 0; f < 3; ++f) chain[3 * m + f] = cols[f][m];
  return chain;
}

inline std::string make_model_text(const ModelRecipe& recipe) {
  std::mt19937 rng(recipe.seed);
  const size_t words = size_t{1} << (2 * (recipe.order + 1));
  std::string out;
  if (recipe.with_phmm) out += "PHMM 3.38\n";
  if (!recipe.name.empty()) out += "NAME " + recipe.name + "\n";
  for (const auto& [key, value] : recipe.scalars) out += key + " " + value + "\n";
  base::append_format(out, "ORDM %d\n", recipe.order);
  append_values(out, "COD1", three_frame(rng, words));
  append_values(out, "COD2", three_frame(rng, words));
  if (recipe.with_cod3) append_values(out, "COD3", three_frame(rng, words));
  append_values(out, "NONC", random_joint(rng, words));
  if (recipe.with_rbs) {
    out += "RBSS 4\nRBSL 3\n";
    append_values(out, "RBSM", random_joint(rng, 16));
    append_values(out, "RBSD", random_joint(rng, 3));
  }
  return out;
}

// Replaces the value of one scalar key (adds it when absent).
inline void set_scalar(ModelRecipe& recipe, const std::string& key, const std::string& value) {
  for (auto& kv : recipe.scalars) {
    if (kv.first == key) {
      kv.second = value;
      return;
    }
  }
  recipe.scalars.emplace_back(key, value);
}

// Writes `bytes` to `path` (truncating) and returns the path.
inline std::string write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A metagenome text holding blocks __GC<lo> .. __GC<hi> of order `order`,
// each model named "gc<g>"; `skip` (if in range) is left out.
inline std::string make_gc_set_text(int lo, int hi, int order, int skip = -1) {
  // Begins with the first name: a metagenome file is recognised by its '_'.
  std::string out;
  for (int g = lo; g <= hi; ++g) {
    if (g == skip) continue;
    ModelRecipe recipe;
    recipe.order = order;
    recipe.seed = 1000u + static_cast<uint32_t>(g);
    recipe.name = "gc" + std::to_string(g);
    recipe.with_phmm = g % 2 == 0;  // PHMM may be present or absent inside blocks
    base::append_format(out, "__GC%d  # model for GC %d%%\n", g, g);
    out += make_model_text(recipe);
  }
  return out;
}

}  // namespace model::testing
