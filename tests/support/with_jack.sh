#!/usr/bin/env bash
# Runs a test binary beside a private JACK server (dummy backend, no real-time, no D-Bus).
# Listing the tests needs no server.
#
# JACK keeps at most 8 servers in its registry and reclaims the entry of a dead server only for
# a server of the same name. So the servers take their names from a few slots, each held through
# a lock file while in use: parallel tests never meet, and a server that died without unregistering
# leaves an entry the next server of its slot takes over.
for a in "$@"; do
  [[ $a == --gtest_list_tests ]] && exec "$@"
done
slots=4
lock_dir="${TMPDIR:-/tmp}"
slot=""
for _ in $(seq 1200); do
  for i in $(seq 0 $((slots - 1))); do
    exec {lock_fd}>"$lock_dir/vestrik-jack-slot-$i.lock"
    if flock -n "$lock_fd"; then
      slot=$i
      break 2
    fi
    exec {lock_fd}>&-
  done
  sleep 0.1
done
if [ -z "$slot" ]; then
  echo "no JACK server slot came free" >&2
  exit 1
fi
name="vestrik_test_slot_$slot"
log=$(mktemp)
# A loaded machine answers clients slowly: give them 2 s instead of the default 0.5 s before a
# client open fails or a client is dropped.
jackd -n "$name" --no-realtime -t 2000 -d dummy -r 48000 -p 1024 >"$log" 2>&1 &
jack_pid=$!

# Ends the server whatever state a test left it in: a stalled-link test may have stopped it.
stop_server() {
  kill -CONT "$jack_pid" 2>/dev/null
  kill -TERM "$jack_pid" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$jack_pid" 2>/dev/null
  wait "$jack_pid" 2>/dev/null
  rm -f "$log"
}
trap stop_server EXIT

# The waiting client's name is the slot's own: clients of one name meet in one socket path even
# when they talk to different servers, and waits that start together then fail each other.
if ! JACK_DEFAULT_SERVER="$name" jack_wait -n "wait_$slot" -w -t 60 >/dev/null 2>&1; then
  echo "private JACK server did not start:" >&2
  cat "$log" >&2
  exit 1
fi
export JACK_DEFAULT_SERVER="$name"
export JACK_NO_START_SERVER=1
# Tests of a stalled link stop and continue the server by this.
export VESTRIK_JACK_PID="$jack_pid"
"$@"
exit $?
