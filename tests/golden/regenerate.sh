#!/usr/bin/env bash
# Rewrites the expected outputs of the golden cases from the built orfcall:
#   tests/golden/regenerate.sh [BUILD_DIR] [CASE_PATTERN]
# Review `git diff tests/golden` before committing the result.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
pattern=${2:-*}
cmake --build "$build" --target e2e_tests orfcall
ORFWISE_REGENERATE_GOLDEN=1 "$build"/tests/e2e_tests --gtest_filter="Cases/Golden.OutputsMatch/${pattern}"
