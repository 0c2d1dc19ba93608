#!/usr/bin/env bash
# Runs a test binary on a private Xvfb display of its own, so GUI tests never share a display.
# Listing the tests (CTest's discovery) needs no display.
#   VESTRIK_XVFB_SCREEN  the screen, width x height x depth (default 1280x1024x24)
#   VESTRIK_WM=openbox   runs that window manager beside the display, for tests that check what a
#                        user sees under one (frames, placement); none by default
for a in "$@"; do
  [[ $a == --gtest_list_tests ]] && exec "$@"
done
screen=${VESTRIK_XVFB_SCREEN:-1280x1024x24}
tmp=$(mktemp -d)
xvfb_pid=
wm_pid=
test_pid=
cleanup() {
  [ -n "$test_pid" ] && kill "$test_pid" 2>/dev/null && wait "$test_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

Xvfb -displayfd 9 -screen 0 "$screen" -nolisten tcp 9>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
# Ready once it names its display; the bound only ends the wait for a server that hangs.
for _ in $(seq 1200); do
  [ -s "$tmp/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
export GDK_BACKEND=x11
export NO_AT_BRIDGE=1

case ${VESTRIK_WM:-} in
  "") ;;
  openbox)
    # Its own empty configuration folder: no user's settings or autostart reach the test.
    mkdir -p "$tmp/config"
    wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    # Running once it names itself on the root window, however long that takes on a loaded
    # machine (the bound only ends the wait for one that hangs); another try when it gave up on
    # the display at once.
    for _ in 1 2 3; do
      XDG_CONFIG_HOME="$tmp/config" openbox --sm-disable >>"$tmp/wm.log" 2>&1 &
      wm_pid=$!
      for _ in $(seq 1200); do
        wm_running && break
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.05
      done
      wm_running && break
      kill "$wm_pid" 2>/dev/null
      wait "$wm_pid" 2>/dev/null
      wm_pid=
      sleep 0.2
    done
    if [ -z "$wm_pid" ]; then
      echo "openbox did not start:" >&2
      cat "$tmp/wm.log" >&2
      exit 1
    fi
    ;;
  *)
    echo "unknown window manager: $VESTRIK_WM" >&2
    exit 1
    ;;
esac

# In the background, so that a signal to this script cleans up at once.
"$@" &
test_pid=$!
wait "$test_pid"
rc=$?
test_pid=
exit $rc
