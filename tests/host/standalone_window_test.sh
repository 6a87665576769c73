#!/usr/bin/env bash
# Starts the built Standalone as a user would and checks that it opens its window
# with the editor in it, keeps running, and closes when asked.
# Usage: standalone_window_test.sh PATH_TO_STANDALONE   (needs DISPLAY)
set -euo pipefail

app=$1
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY" >&2; exit 1; }
home=$(mktemp -d /tmp/talve-standalone-home-XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT

HOME="$home" "$app" > "$home/out.log" 2>&1 &
pid=$!

# The window may show at a provisional size first; wait for it to hold the editor.
window= width=0 height=0
for _ in $(seq 1 150); do
  kill -0 "$pid" 2>/dev/null || { echo "the Standalone exited early" >&2; cat "$home/out.log" >&2; exit 1; }
  for w in $(xdotool search --onlyvisible --name '^TALVE$' 2>/dev/null || true); do
    read -r width height < <(xwininfo -id "$w" | awk '/Width:/{x=$2} /Height:/{y=$2} END{print x, y}')
    if [ "$width" -ge 512 ] && [ "$width" -le 520 ]; then window=$w; break 2; fi
  done
  sleep 0.1
done
[ -n "$window" ] || { echo "no TALVE window holding the 512-pixel editor appeared (last seen ${width} x ${height})" >&2; exit 1; }

# The window holds the 512 x 528 editor inside its frame, under its title bar
# (and, without an audio input, the muted-input notice).
echo "window $window: ${width} x ${height}"
[ "$height" -ge 528 ] && [ "$height" -le 640 ] || { echo "height $height does not hold the editor" >&2; exit 1; }

sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the Standalone died while open" >&2; cat "$home/out.log" >&2; exit 1; }

kill -TERM "$pid"
for _ in $(seq 1 50); do
  kill -0 "$pid" 2>/dev/null || exit 0
  sleep 0.1
done
echo "the Standalone did not close" >&2
exit 1
