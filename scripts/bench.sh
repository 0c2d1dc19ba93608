#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every benchmark in bench/, each within a
# time limit (the ones that open windows on a private Xvfb display), then prints one table of the
# figures they report: figure, the program's value, the reference's value, and their ratio. The
# machine's load is printed at the start and the end: the figures mean little on a busy machine.
# Each bench's whole output stays in build/bench-logs/. Not part of the tests or of CI.
#
#   bash scripts/bench.sh
#
# A bench reports a figure by a line of its own on standard output:
#   ROW|<figure>|<value with unit>|<reference value with unit, or ->|<ratio, or ->
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh || exit 1
jobs=$(nproc)

load() { echo "$(uptime | sed 's/.*load average/load average/'), $(nproc) cores"; }
load_start=$(load)
echo "Machine at the start: $load_start"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build build -j"$jobs" >/dev/null || exit 1

logs=$root/build/bench-logs
mkdir -p "$logs"
rows=$logs/rows.txt
: >"$rows"
notes=()

# run NAME SECONDS display|plain [ARGUMENTS...]
run() {
  local name=$1 limit=$2 kind=$3
  shift 3
  local program=$root/build/bench/$name
  if [ ! -x "$program" ]; then
    notes+=("$name: not built here")
    return
  fi
  local wrapper=()
  [ "$kind" = display ] && wrapper=("$root/tests/support/with_xvfb.sh")
  echo "Running $name ..."
  local start=$SECONDS
  timeout --kill-after=10 "$limit" "${wrapper[@]}" "$program" "$@" >"$logs/$name.log" 2>&1
  local status=$?
  local took=$((SECONDS - start))
  if [ $status -eq 124 ] || [ $status -eq 137 ]; then
    notes+=("$name: stopped after its limit of $limit s")
  elif [ $status -ne 0 ]; then
    notes+=("$name: exit status $status (see $logs/$name.log)")
  fi
  # A Google Benchmark program reports in its own format: each benchmark's time (the median where
  # it repeats) becomes a row of its own, with no reference.
  awk -v bench="$name" '
    /^BM_/ && $1 !~ /_(mean|stddev|cv)$/ { sub(/\/repeats:[0-9]+_median$/, " (median)", $1); printf "ROW|%s %s|%s %s|-|-\n", bench, $1, $2, $3 }
  ' "$logs/$name.log" >"$logs/$name.rows"
  grep '^ROW|' "$logs/$name.log" >>"$logs/$name.rows"
  [ -s "$logs/$name.rows" ] || notes+=("$name: no figure for the table (${took} s)")
  cat "$logs/$name.rows" >>"$rows"
}

run bench_transfers 900 plain
run bench_startup 300 display
run bench_files 300 plain
run bench_samples 600 plain
run bench_zero_tail 300 plain
run bench_soundfont_memory 300 plain
run bench_sound_list 300 display
run bench_wavegen 600 plain --benchmark_min_time=0.1
run bench_wavegen_drag 300 display
run bench_wave_view 300 display
run bench_loop_search 300 plain
run bench_link 300 plain --benchmark_min_time=0.1
run bench_idle 120 plain link 10 1

load_end=$(load)
echo
awk -F'|' '
  { figure[NR] = $2; project[NR] = $3; reference[NR] = $4; ratio[NR] = $5 }
  function widen(i, text, w) { return length(text) > w ? length(text) : w }
  END {
    w1 = length("figure"); w2 = length("project"); w3 = length("reference"); w4 = length("ratio")
    for (i = 1; i <= NR; ++i) {
      w1 = widen(i, figure[i], w1); w2 = widen(i, project[i], w2)
      w3 = widen(i, reference[i], w3); w4 = widen(i, ratio[i], w4)
    }
    format = "%-" w1 "s  %" w2 "s  %" w3 "s  %" w4 "s\n"
    printf format, "figure", "project", "reference", "ratio"
    line = ""
    for (i = 0; i < w1 + w2 + w3 + w4 + 6; ++i) line = line "-"
    print line
    for (i = 1; i <= NR; ++i) printf format, figure[i], project[i], reference[i], ratio[i]
  }' "$rows"
echo
echo "Machine at the start: $load_start"
echo "Machine at the end:   $load_end"
for note in "${notes[@]}"; do
  echo "Note: $note"
done
echo "Each bench's output: $logs"
