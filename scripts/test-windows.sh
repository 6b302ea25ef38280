#!/usr/bin/env bash
# Cross-builds Tarnwick for 64-bit Windows with mingw-w64, runs the Windows
# test suites and the end-to-end tests of tarnwick.exe against
# tarnwick-sim.exe under Wine (in a private network namespace, which the
# end-to-end script splits further), and makes the release archive.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
start=$(date +%s)

# -O2 as the Linux build, without debug information: nothing reads it under
# Wine, and it makes every static link slow and large.
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG" \
  -DTW_WERROR=ON -DTW_GTEST_SOURCE_DIR=/usr/src/googletest >/dev/null
cmake --build build-win -j "$jobs"
built=$(date +%s)

# Nothing that Wine or the suites open reaches beyond this namespace.
unshare --net bash -c 'ip link set lo up && ctest --test-dir build-win --output-on-failure -j "$1"' _ "$jobs" 2>&1 |
  tee build-win/ctest-summary.log
tested=$(date +%s)

cmake --build build-win --target package_win64
zip=$(ls build-win/tarnwick-*-win64.zip)
listing=$(cmake -E tar tf "$zip")
root=$(basename "$zip" .zip)
for f in tarnwick.exe tarnwick-sim.exe README.txt examples/qtr5100.txt; do
  grep -qx "$root/$f" <<<"$listing" || { echo "release archive $zip lacks $f" >&2; exit 1; }
done
echo "windows stage: build $((built - start)) s, tests $((tested - built)) s, archive $zip"
