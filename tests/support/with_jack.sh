#!/usr/bin/env bash
# Runs a test binary beside a private JACK server (dummy backend, no real-time, no D-Bus),
# named uniquely so that parallel tests never meet. Listing the tests needs no server.
for a in "$@"; do
  [[ $a == --gtest_list_tests ]] && exec "$@"
done
name="vestrik_test_$$_${RANDOM}"
log=$(mktemp)
jackd -n "$name" --no-realtime -d dummy -r 48000 -p 1024 >"$log" 2>&1 &
jack_pid=$!
if ! JACK_DEFAULT_SERVER="$name" jack_wait -w -t 10 >/dev/null 2>&1; then
  echo "private JACK server did not start:" >&2
  cat "$log" >&2
  kill "$jack_pid" 2>/dev/null
  rm -f "$log"
  exit 1
fi
export JACK_DEFAULT_SERVER="$name"
export JACK_NO_START_SERVER=1
# Tests of a stalled link stop and continue the server by this.
export VESTRIK_JACK_PID="$jack_pid"
"$@"
rc=$?
kill "$jack_pid" 2>/dev/null
wait "$jack_pid" 2>/dev/null
rm -f "$log"
exit $rc
