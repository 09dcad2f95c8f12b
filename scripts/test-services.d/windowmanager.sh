# Sourced by run-tests.sh: an X server of our own with a window manager
# (openbox) on it, for the tests of what happens to the activation between
# windows when a window manager hands it out. The other tests stay offscreen.
#  FRUMENTO_TEST_WM_DISPLAY  the display, ":N"; unset when the server or the
#                            window manager did not start (those tests fail)
#  FRUMENTO_TEST_WM_PID      the window manager's process, which a test may
#                            hold up as a busy machine does
wm_dir="$work/wm"
mkdir -p "$wm_dir/config" "$wm_dir/cache"
wm_xvfb_pid=
wm_pid=

stop_windowmanager() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$wm_xvfb_pid" ] && kill "$wm_xvfb_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && wait "$wm_pid" 2>/dev/null || true
  [ -n "$wm_xvfb_pid" ] && wait "$wm_xvfb_pid" 2>/dev/null || true
}
cleanup_hooks+=(stop_windowmanager)

if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xprop >/dev/null; then
  # Xvfb picks a free display and writes its number.
  Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$wm_dir/display" 2>"$wm_dir/xvfb.log" &
  wm_xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$wm_dir/display" ] && break
    kill -0 "$wm_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -s "$wm_dir/display" ]; then
    wm_display=":$(tr -d '\n' <"$wm_dir/display")"
    DISPLAY=$wm_display XDG_CONFIG_HOME="$wm_dir/config" XDG_CACHE_HOME="$wm_dir/cache" \
      openbox --sm-disable >"$wm_dir/openbox.log" 2>&1 &
    wm_pid=$!
    # Ready once it has announced itself on the root window.
    for _ in $(seq 100); do
      xprop -display "$wm_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      kill -0 "$wm_pid" 2>/dev/null || break
      sleep 0.1
    done
    if xprop -display "$wm_display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      export FRUMENTO_TEST_WM_DISPLAY=$wm_display
      export FRUMENTO_TEST_WM_PID=$wm_pid
    else
      echo "openbox did not start:" >&2
      cat "$wm_dir/openbox.log" >&2
    fi
  else
    echo "Xvfb did not start:" >&2
    cat "$wm_dir/xvfb.log" >&2
  fi
else
  echo "Xvfb, openbox or xprop is missing (scripts/packages.txt): the window-manager tests will fail" >&2
fi
