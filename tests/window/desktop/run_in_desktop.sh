#!/usr/bin/env bash
# Runs a window test on a desktop of its own, as a keyboard or screen-reader user meets Ky: an X
# server (Xvfb), a D-Bus session with the accessibility bus (AT-SPI), and matchbox as the window
# manager. Usage: run_in_desktop.sh TEST.py [ARGS...]; exits 77 (skipped) where a tool is missing.
set -euo pipefail

launcher=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb dbus-run-session matchbox-window-manager xdotool xprop; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool" >&2; exit 77; }
done
[[ -x $launcher ]] || { echo "skipped: no $launcher" >&2; exit 77; }
# Debian's own Python: python3-pyatspi is installed for it, not for another python3 on the PATH.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: no python3-pyatspi" >&2; exit 77; }

work="$(mktemp -d)"
xvfb=""
cleanup() {
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and writes its number once it accepts clients. Servers started
# at the same moment (other tests, other checkouts) can race for one display, and the loser ends
# at once: it is started again.
number=""
for _ in 1 2 3 4 5; do
  rm -f "$work/display"
  mkfifo "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  read -r -t 20 number <"$work/display" && [[ -n $number ]] && break
  kill "$xvfb" 2>/dev/null
  xvfb=""
  number=""
  sleep 0.5
done
[[ -n $number ]] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$number"
export XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config"

# shellcheck disable=SC2016
dbus-run-session -- bash -c '
  "$1" --launch-immediately 2>/dev/null & bus=$!
  shift
  # Ky starts once the window manager manages the screen, which it says on the root window: a
  # window mapped before that is never managed, and never becomes active. Now and then, on a
  # busy machine, matchbox ends as it starts: it is started again, and what it said is shown if
  # it never stays.
  for attempt in 1 2 3; do
    matchbox-window-manager -use_titlebar yes 2>"$XDG_RUNTIME_DIR/matchbox.log" & wm=$!
    for _ in $(seq 200); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break 2
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$wm" 2>/dev/null && break
    echo "matchbox-window-manager ended at start (attempt $attempt):" \
      "$(tr "\n" " " <"$XDG_RUNTIME_DIR/matchbox.log")" >&2
    sleep 0.5
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
    { echo "matchbox-window-manager did not take the screen within 20 s" >&2; kill "$wm" "$bus"; exit 1; }
  set +e
  /usr/bin/python3 -W ignore::DeprecationWarning "$@"
  rc=$?
  kill "$wm" "$bus" 2>/dev/null
  exit "$rc"' _ "$launcher" "$@" 2> >(grep -v -e 'dbus-daemon' -e 'SpiRegistry' >&2)
