#!/bin/bash
# What a waiting child program costs its parent: the course runs the quiz,
# which waits for a key on its title screen, and the course's share of a
# core is measured over ten seconds, in a terminal (tmux) and in a window (a
# private Xvfb, keys sent through XTest).
#
#   bash bench/child_idle.sh [run folder]     (default build/dist)
set -euo pipefail
RUN=$(cd "${1:-build/dist}" && pwd)
SECONDS_MEASURED=10
HZ=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The share of a core that process $1 uses over the measuring time.
wakeups() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$1/status"; }

# The share of a core that process $1 uses over the measuring time, and how
# often it woke up; the child (Test.exe) must be running all along.
measure() {
  local before after woke_before woke_after
  pgrep -x -P "$1" Test.exe >/dev/null || { echo "the quiz is not running"; return 1; }
  before=$(ticks "$1")
  woke_before=$(wakeups "$1")
  sleep "$SECONDS_MEASURED"
  after=$(ticks "$1")
  woke_after=$(wakeups "$1")
  pgrep -x -P "$1" Test.exe >/dev/null || { echo "the quiz ended"; return 1; }
  awk -v t=$((after - before)) -v hz="$HZ" -v s="$SECONDS_MEASURED" -v w=$((woke_after - woke_before)) \
    'BEGIN { printf "%.2f %% of a core (%d ticks of 1/%d s), %d wake-ups in %d s\n", 100 * t / hz / s, t, hz, w, s }'
}

wait_pane() {
  for _ in $(seq 200); do
    tmux -L idle capture-pane -p -t t | grep -q "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1" >&2
  return 1
}

terminal() {
  tmux -L idle kill-server 2>/dev/null || true
  tmux -L idle new-session -d -s t -x 80 -y 25 "cd '$RUN' && env -u DISPLAY -u WAYLAND_DISPLAY ./course"
  wait_pane "Tabrelli"
  tmux -L idle send-keys -t t x
  wait_pane "Menu principale"
  tmux -L idle send-keys -t t 3
  wait_pane "TEST FINALE DI CONTROLLO"
  local shell course
  shell=$(tmux -L idle display -p -t t '#{pane_pid}')
  course=$(pgrep -x -P "$shell" course || echo "$shell")
  echo -n "terminal: course while the quiz waits: "
  measure "$course"
  tmux -L idle kill-server
}

window() {
  exec 3< <(Xvfb -displayfd 1 -screen 0 1366x768x24 -nolisten tcp 2>/dev/null)
  local xvfb=$! number
  read -r number <&3
  export DISPLAY=":$number"
  (cd "$RUN" && exec ./course) &
  local course=$!
  # A key as the keyboard sends it, through the XTest extension.
  key() {
    python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
t = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
d = ctypes.c_void_p(x.XOpenDisplay(None))
code = x.XKeysymToKeycode(d, x.XStringToKeysym(sys.argv[1].encode()))
t.XTestFakeKeyEvent(d, code, 1, 0)
t.XTestFakeKeyEvent(d, code, 0, 0)
x.XFlush(d)
x.XCloseDisplay(d)
PY
  }
  sleep 8 && key x && sleep 2 && key 3 && sleep 3
  echo -n "window:   course while the quiz waits: "
  measure "$course"
  kill "$course" 2>/dev/null || true
  wait "$course" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}

terminal
window
