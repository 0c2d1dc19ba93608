#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the whole suite (GUI tests on
# private Xvfb displays, MIDI tests beside private JACK servers, both started by the tests'
# wrappers), then the headless tests once more under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
start=$(date +%s)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --no-tests=error --output-on-failure -j"$jobs")

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVESTRIK_SANITIZE=ON -DVESTRIK_GUI=OFF -DVESTRIK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --no-tests=error --output-on-failure -j"$jobs" -L headless)

# Every file reader and the frame receiver under libFuzzer, 20 s each: a target that no longer builds
# or fails on its seeds fails here.
bash scripts/fuzz.sh 20

echo "Screenshot of the main window: $(pwd)/build/artifacts/main-window.png"
echo "All tests passed in $(( $(date +%s) - start )) s."
