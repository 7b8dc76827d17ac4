#!/usr/bin/env bash
# The whole cost of a running program, read from outside: CPU time and
# wake-ups (times put on a CPU) of all its threads from
# /proc/PID/task/*/schedstat, and of the sound server's, over a stretch of
# its life after it has settled, and its memory at the end.
#
#   process-cost.sh TAG SETTLE_S MEASURE_S PROGRAM ARGS...
# prints "value TAG.cpu_ms_s ...", ".wakeups_s", ".server_cpu_ms_s",
# ".server_wakeups_s", ".total_cpu_ms_s", ".total_wakeups_s" (the program's
# and the server's together), ".VmRSS_kb", ".VmHWM_kb". The program must live for
# SETTLE_S + MEASURE_S seconds (firstpaint_* --hold). The server is the one
# whose pid file lies in $XDG_RUNTIME_DIR/pulse/pid, if any.
set -euo pipefail
tag=$1 settle=$2 measure=$3
shift 3

# CPU nanoseconds and wake-ups of every thread of a process: "NS COUNT".
totals() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1; n += $3} END {printf "%d %d\n", ns, n}'
}

server=
[[ -n "${XDG_RUNTIME_DIR:-}" && -r "$XDG_RUNTIME_DIR/pulse/pid" ]] && server=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
"$@" >/dev/null 2>&1 &
app=$!
sleep "$settle"
read -r a_ns a_n < <(totals "$app")
s_ns=0 s_n=0
[[ -n "$server" ]] && read -r s_ns s_n < <(totals "$server")
sleep "$measure"
kill -0 "$app" 2>/dev/null || { echo "process-cost.sh: $1 ended before it was measured" >&2; exit 1; }
read -r b_ns b_n < <(totals "$app")
t_ns=0 t_n=0
[[ -n "$server" ]] && read -r t_ns t_n < <(totals "$server")
rss=$(awk '/^VmRSS:/ {print $2}' /proc/"$app"/status)
hwm=$(awk '/^VmHWM:/ {print $2}' /proc/"$app"/status)
wait "$app" || true
awk -v tag="$tag" -v s="$measure" -v a="$a_ns" -v b="$b_ns" -v an="$a_n" -v bn="$b_n" \
    -v sa="$s_ns" -v sb="$t_ns" -v san="$s_n" -v sbn="$t_n" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
    printf "value %s.cpu_ms_s %.4f\n", tag, (b - a) / 1e6 / s
    printf "value %s.wakeups_s %.2f\n", tag, (bn - an) / s
    printf "value %s.server_cpu_ms_s %.4f\n", tag, (sb - sa) / 1e6 / s
    printf "value %s.server_wakeups_s %.2f\n", tag, (sbn - san) / s
    printf "value %s.total_cpu_ms_s %.4f\n", tag, (b - a + sb - sa) / 1e6 / s
    printf "value %s.total_wakeups_s %.2f\n", tag, (bn - an + sbn - san) / s
    printf "value %s.VmRSS_kb %d\n", tag, rss
    printf "value %s.VmHWM_kb %d\n", tag, hwm
}'
