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

window=
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^TALVE$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || { echo "the Standalone exited early" >&2; cat "$home/out.log" >&2; exit 1; }
  sleep 0.1
done
[ -n "$window" ] || { echo "no TALVE window appeared" >&2; exit 1; }

# The window holds the 512 x 528 editor under its title bar (and, without an
# audio input, the muted-input notice).
read -r width height < <(xwininfo -id "$window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
echo "window $window: ${width} x ${height}"
[ "$width" -eq 512 ] || { echo "expected width 512, got $width" >&2; exit 1; }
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
