#!/usr/bin/env bash
# Builds Tarnwick twice (plain, and with ASan + UBSan), runs every test suite
# in both, builds and checks the Debian package, compiles a Release build,
# cross-builds it for Windows and runs the Windows tests under Wine,
# then runs each fuzz target for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" 2>&1 | tee build/ctest-summary.log

# The Debian package of that build: lintian without errors, and the
# installed programs run.
bash scripts/check-package.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" 2>&1 | tee build-asan/ctest-summary.log

# Release with the tests and benchmarks, compiled only: the optimiser at -O3
# raises warnings (-Wrestrict, -Wstringop-*) the other builds never see.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTW_BENCH=ON -DTW_WERROR=ON >/dev/null
cmake --build build-release -j "$jobs"

# The Windows binaries, cross-built and tested under Wine, and their archive.
bash scripts/test-windows.sh

if [ -d fuzz ] && ls fuzz/*_fuzz.cpp >/dev/null 2>&1; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-60}"
fi

# All three test runs together, as the last line.
grep -h "tests passed, .* tests failed out of" build/ctest-summary.log build-asan/ctest-summary.log \
  build-win/ctest-summary.log |
  sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2 \1/' |
  awk '{ total += $1; failed += $2 } END { printf "tests: %d passed, %d failed\n", total - failed, failed }'
