// Golden end-to-end cases: each folder under tests/golden/ holds the inputs
// and arguments of one orfcall run and the exact files it must produce.
//
// A case folder holds:
//   args      one command-line argument per line (program name excluded)
//   inputs    optional: project-relative files copied into the run folder
//   *         every other file at the top level is an input, copied too
//   expected/ stdout, stderr, status and every file the run must write
// The run happens in a fresh folder, so reports name relative files only.
// Date lines of the report headers are masked before comparing.
// ORFWISE_REGENERATE_GOLDEN=1 rewrites expected/ instead of comparing
// (tests/golden/regenerate.sh); review the diff before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <map>
#include <vector>

#include "common/scratch_path.h"
#include "e2e/run_binary.h"

namespace fs = std::filesystem;

namespace {

const fs::path kGoldenRoot = fs::path(ORFWISE_TEST_DATA).parent_path() / "golden";
const fs::path kProjectRoot = fs::path(ORFWISE_TEST_DATA).parent_path().parent_path();

std::string slurp(const fs::path& path) { return e2e::read_file(path.string()); }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The report headers carry the local time; everything else is stable.
std::string mask_dates(const std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  bool last_had_newline = !text.empty() && text.back() == '\n';
  bool first = true;
  while (std::getline(in, line)) {
    if (!first) out += '\n';
    first = false;
    if (line.rfind("Date: ", 0) == 0) line = "Date: <masked>";
    if (line.rfind("##date: ", 0) == 0) line = "##date: <masked>";
    out += line;
  }
  if (last_had_newline) out += '\n';
  return out;
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  if (!fs::is_directory(kGoldenRoot)) return names;
  for (const auto& entry : fs::directory_iterator(kGoldenRoot))
    if (entry.is_directory() && fs::exists(entry.path() / "args"))
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, OutputsMatch) {
  const fs::path case_dir = kGoldenRoot / GetParam();
  const fs::path run_dir = orfwise_testing::scratch_path("run");
  fs::remove_all(run_dir);
  fs::create_directories(run_dir);

  std::set<std::string> inputs;
  for (const auto& entry : fs::directory_iterator(case_dir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == "args" || name == "inputs") continue;
    fs::copy_file(entry.path(), run_dir / name);
    inputs.insert(name);
  }
  for (const std::string& rel : lines_of(slurp(case_dir / "inputs"))) {
    const fs::path source = kProjectRoot / rel;
    ASSERT_TRUE(fs::exists(source)) << source;
    fs::copy_file(source, run_dir / source.filename(), fs::copy_options::overwrite_existing);
    inputs.insert(source.filename().string());
  }

  const std::vector<std::string> args = lines_of(slurp(case_dir / "args"));
  const e2e::RunResult result = e2e::run_binary(ORFCALL_BINARY, args, run_dir.string());

  std::map<std::string, std::string> produced;
  produced["stdout"] = result.out;
  produced["stderr"] = result.err;
  produced["status"] = std::to_string(result.status) + "\n";
  for (const auto& entry : fs::directory_iterator(run_dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !inputs.count(name)) produced[name] = slurp(entry.path());
  }

  const fs::path expected_dir = case_dir / "expected";
  if (std::getenv("ORFWISE_REGENERATE_GOLDEN")) {
    fs::remove_all(expected_dir);
    fs::create_directories(expected_dir);
    for (const auto& [name, text] : produced) e2e::write_file((expected_dir / name).string(), mask_dates(text));
    GTEST_SKIP() << "regenerated " << expected_dir;
  }

  ASSERT_TRUE(fs::is_directory(expected_dir)) << "no expected/ in " << case_dir;
  std::set<std::string> expected_names;
  for (const auto& entry : fs::directory_iterator(expected_dir))
    expected_names.insert(entry.path().filename().string());
  for (const auto& [name, text] : produced)
    EXPECT_TRUE(expected_names.count(name)) << "unexpected output file " << name;
  for (const std::string& name : expected_names) {
    auto found = produced.find(name);
    if (found == produced.end()) {
      ADD_FAILURE() << "missing output file " << name;
      continue;
    }
    EXPECT_EQ(slurp(expected_dir / name), mask_dates(found->second)) << "file " << name;
  }
  fs::remove_all(run_dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
