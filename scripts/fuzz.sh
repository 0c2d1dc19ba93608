#!/usr/bin/env bash
# Fuzzes every reader of outside bytes (data, sound, map and preset files, WAV, SoundFont, the
# configuration file, the wave generator's settings block, the frame receiver, the sample import):
# builds the libFuzzer targets with Clang in build-fuzz, every library instrumented for coverage,
# AddressSanitizer and UBSan; writes their seeds from the tests' byte builders; and runs each
# target for the given number of seconds (default 60), several side by side. Any finding (a crash,
# a sanitizer report, a broken check, a hang) fails the run, and its input is kept in
# build-fuzz/findings/. Each target's corpus grows in build-fuzz/corpus/ from run to run.
#
#   bash scripts/fuzz.sh [seconds]
# VESTRIK_FUZZ_JOBS sets how many targets run at once (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${VESTRIK_FUZZ_JOBS:-$(nproc)}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTRIK_FUZZ=ON \
  -DVESTRIK_GUI=OFF -DVESTRIK_BENCH=OFF -DVESTRIK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz

rm -rf "$build/seeds" "$build/findings" "$build/logs"
mkdir -p "$build/findings" "$build/logs" "$build/corpus"
"$build/tests/fuzz/fuzz_seeds" "$build/seeds"
targets=$(cd "$build/tests/fuzz" && find . -maxdepth 1 -type f -executable -name 'fuzz_*' ! -name fuzz_seeds \
  -printf '%f\n' | sort)

run() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/seeds/$t"
  # -timeout: an input that takes this long is a hang, and a finding.
  local status=0
  "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$t-" "$build/corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1 \
    || status=$?
  echo "$status" >"$build/logs/$t.status"
}

echo "Fuzzing ${seconds} s per target, ${jobs} at a time."
running=0
for t in $targets; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

printf '%-20s %10s %12s %6s\n' target "exec/s" inputs cov
failed=0
for t in $targets; do
  log="$build/logs/$t.log"
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2 || true)
  printf '%-20s %10s %12s %6s\n' "$t" "${rate:--}" "${runs:--}" "${cov:--}"
  if [ "$(cat "$build/logs/$t.status")" != 0 ]; then
    failed=1
    echo "  finding in $t (log: $log):"
    grep -E 'ERROR|SUMMARY|runtime error|does not hold|Test unit written|timeout' "$log" | head -6 | sed 's/^/    /' || true
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "Fuzzing found faults; inputs in $build/findings/." >&2
  exit 1
fi
echo "No finding."
