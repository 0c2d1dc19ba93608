#!/usr/bin/env bash
# Fuzzes every reader of outside bytes (data, sound, map and preset files, WAV, SoundFont, the
# configuration file, the wave generator's settings block, the frame receiver, the sample import):
# builds the libFuzzer targets with Clang in build-fuzz, every library instrumented for coverage,
# AddressSanitizer and UBSan; writes their seeds from the tests' byte builders; and runs each
# target for the given number of seconds (default 60), several side by side. Any finding (a crash,
# a sanitizer report, a broken check, a hang, memory past the target's limit) fails the run, and
# its input is kept in build-fuzz/findings/. Each target's corpus grows in build-fuzz/corpus/ from
# run to run.
#
#   bash scripts/fuzz.sh [seconds]
# VESTRIK_FUZZ_JOBS sets how many targets run at once (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${VESTRIK_FUZZ_JOBS:-$(nproc)}
build=build-fuzz

# The readers of sample files get long inputs, so that their faults of size are within reach: a
# SoundFont whose thousands of sample headers all cover its sample data (512 KiB: 5,700 headers
# over 128 Ki words, 1.5 GB when each header gets a copy of its words), WAV and SoundFont files
# followed by zeros, an 8-bit WAV longer than the import takes of a source (576 KiB: more than
# 0x80800 frames); fuzz_seeds sizes their seeds to these lengths. Long inputs are slow to run, so
# the fuzzer picks inputs by how much they teach per second of running them, not per run: that
# keeps thousands of runs a second on the short inputs.
declare -A max_len=([fuzz_wave]=262144 [fuzz_soundfont]=524288 [fuzz_import]=589824)
# Their limits: -timeout at 10 s, where an import of the longest source takes 2 s and walking the
# targets' 256 MiB zero tails a few bytes at a time took 23 s and more; a finding for the whole
# process past 1 GiB (a correct reader stays near 600 MB: 70 MB of its own and of the import's
# buffers and memory image, up to 256 MB of freed blocks that AddressSanitizer holds back, the
# corpus), and for any one allocation of 64 MiB or more (the largest a correct reader makes is the
# 17 MB memory image).
long_options=(-timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 -entropic_scale_per_exec_time=1)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESTRIK_FUZZ=ON \
  -DVESTRIK_GUI=OFF -DVESTRIK_BENCH=OFF -DVESTRIK_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz

rm -rf "$build/seeds" "$build/findings" "$build/logs"
mkdir -p "$build/findings" "$build/logs" "$build/corpus"
lengths=()
for t in "${!max_len[@]}"; do lengths+=("$t=${max_len[$t]}"); done
"$build/tests/fuzz/fuzz_seeds" "$build/seeds" "${lengths[@]}"
targets=$(cd "$build/tests/fuzz" && find . -maxdepth 1 -type f -executable -name 'fuzz_*' ! -name fuzz_seeds \
  -printf '%f\n' | sort)

run() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/seeds/$t"
  # -timeout: an input that takes this long is a hang, and a finding.
  local options=(-timeout=30)
  [ -n "${max_len[$t]:-}" ] && options=(-max_len="${max_len[$t]}" "${long_options[@]}")
  local status=0
  "$build/tests/fuzz/$t" -max_total_time="$seconds" "${options[@]}" -print_final_stats=1 \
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
    grep -E 'ERROR|SUMMARY|runtime error|does not hold|Test unit written|timeout|out-of-memory' "$log" | head -6 \
      | sed 's/^/    /' || true
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "Fuzzing found faults; inputs in $build/findings/." >&2
  exit 1
fi
echo "No finding."
