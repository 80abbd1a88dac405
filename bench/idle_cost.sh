#!/usr/bin/env bash
# What a waiting door costs: run time (schedstat) and wakeups (voluntary context switches), all
# threads of quips, while it waits at the yes/no question and inside the quip's input line, the
# wall time from start to the question in SYSOP mode with 17 stored quips, and the peak resident
# memory.
#   bench/idle_cost.sh [path/to/quips]      (WAIT_SECONDS=30 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quips=${1:-$root/build/quips/quips}
wait_seconds=${WAIT_SECONDS:-30}
[ -x "$quips" ] || { echo "no quips binary at $quips (build first)" >&2; exit 1; }
quips=$(realpath "$quips")  # the door runs in a scratch folder

work=$(mktemp -d)
socket=idle-cost-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
for i in $(seq 1 17); do printf 'Stored quip number %d\r\n' "$i"; done > "$work/qv-quips.qps"
for i in $(seq 1 17); do printf 'CALLER %d 01-02-2026 10:00:00\r\n Stored quip number %d\r\n' "$i" "$i"; done > "$work/qv-quips.log"

screen() { tmux -L "$socket" capture-pane -p -t 0; }
wait_for() {
  for _ in $(seq 1 1000); do screen | grep -qF "$1" && return 0; sleep 0.01; done
  echo "timed out waiting for: $1" >&2; exit 1
}
run_ns() { cat /proc/"$pid"/task/*/schedstat 2>/dev/null | awk '{n += $1} END {print n}'; }
wakeups() {
  cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'
}
measure() {  # label: idle for wait_seconds, then report CPU and wakeups of that stretch
  local c0 w0 c1 w1
  c0=$(run_ns); w0=$(wakeups)
  sleep "$wait_seconds"
  c1=$(run_ns); w1=$(wakeups)
  awk -v label="$1" -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s="$wait_seconds" \
    'BEGIN {printf "%-34s CPU %.4f s (%.4f%% of one core), %d wakeups (%.2f/s)\n",
            label, c / 1e9, 100 * c / 1e9 / s, w, w / s}'
}

start=$(date +%s.%N)
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -c "$work" \
  "exec env -u TQ_CONSOLE '$quips' '$root/examples/DOORCONF.CFG' SYSOP"
wait_for "Do you want to add a line?"
ready=$(date +%s.%N)
pid=$(tmux -L "$socket" display -p -t 0 '#{pane_pid}')
awk -v a="$start" -v b="$ready" 'BEGIN {printf "%-34s %.0f ms (screen polled every 10 ms)\n",
                                       "start to the question (17 quips)", (b - a) * 1000}'

measure "waiting ${wait_seconds} s at the question"
tmux -L "$socket" send-keys -t 0 y
wait_for "Enter your quip now!"
measure "waiting ${wait_seconds} s in the input line"
awk '/^VmHWM/ {printf "%-34s %d KiB\n", "peak resident memory (VmHWM)", $2}' "/proc/$pid/status"
tmux -L "$socket" send-keys -t 0 Enter
