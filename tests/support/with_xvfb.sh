#!/usr/bin/env bash
# Runs a test binary on a private Xvfb display of its own, so GUI tests never share a display.
# Listing the tests (CTest's discovery) needs no display.
# Options before the binary: --screen=WxHxD (default 1280x1024x24) sets the display's size;
# --wm=NAME starts that window manager on the display first, so that windows get frames.
screen=1280x1024x24
wm=
while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --screen=*) screen=${1#--screen=} ;;
    --wm=*) wm=${1#--wm=} ;;
    *) break ;;
  esac
  shift
done
for a in "$@"; do
  [[ $a == --gtest_list_tests ]] && exec "$@"
done
tmp=$(mktemp -d)
Xvfb -displayfd 9 -screen 0 "$screen" -nolisten tcp 9>"$tmp/display" 2>"$tmp/xvfb.log" &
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
wm_pid=
if [ -n "$wm" ]; then
  if ! command -v "$wm" >/dev/null; then
    echo "window manager $wm is not installed" >&2
    kill "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
    exit 1
  fi
  "$wm" >"$tmp/wm.log" 2>&1 &
  wm_pid=$!
  # The manager is ready once it announces itself on the root window.
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
fi
"$@"
rc=$?
[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
rm -rf "$tmp"
exit $rc
