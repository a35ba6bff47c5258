#!/bin/bash
# The terminal's waits: the course is started in a terminal (tmux) under
# strace, and its poll calls in the first four seconds (the opening, with its
# pauses, then the wait for a key) are counted: all of them, and those with a
# zero timeout, which would be a busy wait. Goal: no zero-timeout poll.
#
#   bash bench/delay_polls.sh [run folder]     (default build/dist)
set -euo pipefail
RUN=$(cd "${1:-build/dist}" && pwd)
SECONDS_TRACED=4
command -v strace >/dev/null || { echo "strace is needed"; exit 1; }
LOG=${KEEP_LOG:-$(mktemp)}
trap 'tmux -L delay_polls kill-server 2>/dev/null || true; [ -n "${KEEP_LOG:-}" ] || rm -f "$LOG"' EXIT
tmux -L delay_polls new-session -d -s t -x 80 -y 25 \
  "cd '$RUN' && exec env -u DISPLAY -u WAYLAND_DISPLAY strace -f -e trace=poll,ppoll -o '$LOG' ./course"
sleep "$SECONDS_TRACED"
tmux -L delay_polls kill-server
sleep 0.2
# The course's own process is the first one traced; a child program (the
# splash) looks for keys with a zero timeout between its pauses, which is no
# busy wait. A busy wait is a zero-timeout poll that follows another one of
# the same process with no wait between.
main=$(head -1 "$LOG" | awk '{print $1}')
zero_re='\bpoll\(.*\], [0-9]+, 0[ )]|\bppoll\(.*tv_sec=0, tv_nsec=0\}'
all=$(grep -cE '\bp?poll\(' "$LOG" || true)
main_zero=$(grep -E "^$main " "$LOG" | grep -cE "$zero_re" || true)
spins=$(grep -E '\bp?poll\(' "$LOG" | awk -v re="$zero_re" '
  { pid = $1; zero = ($0 ~ re) ? 1 : 0; if (zero && last[pid]) n++; last[pid] = zero }
  END { print n + 0 }')
echo "poll calls in the first ${SECONDS_TRACED} s: $all"
echo "  zero-timeout polls of the course's terminal presenter: $main_zero (goal 0)"
echo "  zero-timeout polls right after another (busy waits), all processes: $spins (goal 0)"
if [ "$main_zero" -eq 0 ] && [ "$spins" -eq 0 ]; then echo "met"; else echo "NOT MET"; exit 1; fi
