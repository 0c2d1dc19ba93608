#!/usr/bin/env bash
# Runs a test binary on a private Xvfb display of its own, so GUI tests never share a display.
# Listing the tests (CTest's discovery) needs no display.
for a in "$@"; do
  [[ $a == --gtest_list_tests ]] && exec "$@"
done
tmp=$(mktemp -d)
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
  exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1
"$@"
rc=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$tmp"
exit $rc
