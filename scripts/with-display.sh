#!/usr/bin/env bash
# Runs a command on its own virtual display, ready for JUCE windows.
# Usage: scripts/with-display.sh [--window-manager] COMMAND [ARGS...]
#
# With --window-manager, openbox manages the display's windows while the command runs, as
# on a desktop: a click focuses the clicked window's top-level window first.
#
# A fresh Xvfb has no window manager, so the window-manager atoms JUCE looks up
# without creating them do not exist yet, and opening a window can abort with an
# X BadAtom error. They are created here once, before the command starts; -noreset
# keeps them (and everything else) alive when the last client disconnects.
set -euo pipefail

ATOMS=(
  WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW WM_CHANGE_STATE WM_STATE
  _NET_WM_PING _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL _NET_WM_WINDOW_TYPE_COMBO
  _NET_WM_STATE _NET_WM_STATE_HIDDEN _NET_WM_STATE_FULLSCREEN _NET_WM_MOVERESIZE
  _NET_WM_ALLOWED_ACTIONS _NET_WM_ACTION_MOVE _NET_WM_ACTION_RESIZE _NET_WM_ACTION_MINIMIZE
  _NET_WM_ACTION_MAXIMIZE_HORZ _NET_WM_ACTION_MAXIMIZE_VERT _NET_WM_ACTION_CLOSE
  _NET_FRAME_EXTENTS _MOTIF_WM_HINTS _WIN_HINTS KWM_WIN_DECORATION _KDE_NET_WM_WINDOW_TYPE_OVERRIDE
)

# Starts openbox and waits until it manages the screen (it lists the windows it manages on
# the root window once it has started).
start_window_manager() {
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "^_NET_CLIENT_LIST(WINDOW)" && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start" >&2
  return 1
}

if [ "${TALVE_DISPLAY_READY:-}" = 1 ]; then
  # Setting a property interns its name; removing the property leaves the atom.
  for atom in "${ATOMS[@]}"; do
    xprop -root -f "$atom" 8s -set "$atom" talve
    xprop -root -remove "$atom"
  done
  # The command may run this script again for a display of its own.
  with_window_manager=${TALVE_WINDOW_MANAGER:-0}
  unset TALVE_DISPLAY_READY TALVE_WINDOW_MANAGER
  [ "$with_window_manager" = 1 ] || exec "$@"

  start_window_manager
  status=0
  "$@" || status=$?
  kill "$wm_pid" 2>/dev/null || true
  wait "$wm_pid" 2>/dev/null || true
  exit "$status"
fi

window_manager=0
if [ "${1:-}" = --window-manager ]; then
  window_manager=1
  shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--window-manager] COMMAND [ARGS...]" >&2; exit 2; }
exec xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \
  env TALVE_DISPLAY_READY=1 TALVE_WINDOW_MANAGER="$window_manager" bash "$0" "$@"
