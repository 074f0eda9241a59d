#!/usr/bin/env bash
# Sets up, builds and runs every test headless. The engine tests run once under AddressSanitizer and
# UndefinedBehaviorSanitizer first; the full suite runs last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

engine_tests="test_platform test_core test_posting test_script"
BUILD_DIR=build-asan BUILD_TYPE=Debug TARGETS="$engine_tests" \
  scripts/build.sh -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF
for t in $engine_tests; do
  if [ -x "build-asan/tests/$t" ]; then
    echo "== $t under AddressSanitizer and UndefinedBehaviorSanitizer"
    ASAN_OPTIONS=detect_leaks=0 "build-asan/tests/$t" --gtest_brief=1
  fi
done

scripts/build.sh -DKV_BUILD_BENCH=ON
cd build
ctest --output-on-failure -j "$jobs"
