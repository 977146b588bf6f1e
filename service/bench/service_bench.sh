#!/bin/bash
# What the service costs a receipt, and how long receipts wait for the register under load.
#
# 1. The three sample sales (examples/), printed RUNS times through the receipt-online object in
#    this process (ztv-receipt, PrnCheck's wall time) and RUNS times through ztv-service
#    (curl's time for the whole request), each on a ztv-emulator of its own on a pty at the
#    register's own speed, in turn. Printed: the mean of each, the service's overhead per receipt
#    and the ratio.
# 2. CLIENTS clients at once, RECEIPTS receipts each, on a fast emulator (no printing time, no line
#    time, the engine's pauses a fiftieth, as the load test has it): the 99th percentile of the
#    queue wait, from the service's histogram ztv_queue_wait_seconds as Prometheus's
#    histogram_quantile reads it (linear within the bucket).
#   service/bench/service_bench.sh [BUILD] [RUNS] [CLIENTS] [RECEIPTS]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build/linux}")
runs=${2:-5} clients=${3:-20} receipts=${4:-10}
work=$(mktemp -d)
service="$build/service/ztv-service"
. tests/wine/lib.sh
. service/tests/service_lib.sh
object_emulator=
trap 'stop_service; stop_emulator; [ -n "$object_emulator" ] && kill "$object_emulator"; rm -rf "$work"' EXIT

sample='{"kind":"sale","cash":1000,"header":["ООО \"Ромашка\"","Добро пожаловать!"],"footer":["Спасибо за покупку!"],
"lines":[{"name":"Молоко 3,2% 1 л","price":45.90,"quantity":1,"department":2},
{"name":"Хлеб бородинский","price":19.99,"quantity":2,"department":1},
{"name":"Сыр Российский весовой","price":450.00,"quantity":0.355,"department":3}]}'

# post KEY BODY: prints curl's seconds for the request; fails unless the receipt printed.
post() {
  local out
  out=$(curl -s -w '\n%{time_total}' --max-time 120 -X POST -H "Authorization: Bearer $token" \
    -H "Idempotency-Key: $1" -H 'Content-Type: application/json' --data "$2" "http://127.0.0.1:$listen_port/v1/receipts")
  grep -q '"status":"printed"' <<<"$out" || { echo "not printed: $out" >&2; exit 1; }
  tail -n 1 <<<"$out"
}

mean() { awk '{ s += $1; n++ } END { printf "%.3f", s / n }'; }

# --- 1. overhead per receipt at the register's own speed. Two emulators of the same register, one
# for each side, and the runs taken in turn, so that a busy machine slows both sides alike.
start_emulator "$build/emulator/ztv-emulator" "$work/emulator-object.out" || exit 1
object_pty=$pty object_emulator=$emulator_pid
start_emulator "$build/emulator/ztv-emulator" "$work/emulator.out" || exit 1
mkdir -p "$work/data"
start_service "$work/data" || exit 1
token=$(cat "$work/data/token")
post warm-up "$sample" >/dev/null  # opens and identifies the register, as TakePort does for the object
for run in $(seq "$runs"); do
  "$build/tools/ztv-receipt" --tables examples --port "$object_pty" |
    sed -n 's/^The receipt took \([0-9.]*\) s of wall time.*/\1/p' >>"$work/object"
  post "bench-$run" "$sample" >>"$work/service"
done
[ "$(wc -l <"$work/object")" -eq "$runs" ] || { echo "ztv-receipt did not print every receipt" >&2; exit 1; }
stop_service
stop_emulator
kill "$object_emulator"
wait "$object_emulator" 2>/dev/null || true
object_emulator=
in_process=$(mean <"$work/object")
over_http=$(mean <"$work/service")
echo "Receipt of 3 sales, $runs runs on ztv-emulator (pty, 9600 bit/s, printing as the register):"
echo "  receipt-online object in process (PrnCheck): $in_process s a receipt"
echo "  ztv-service (HTTP request to answer):          $over_http s a receipt"
awk -v o="$in_process" -v s="$over_http" 'BEGIN { printf "  overhead of the service: %.3f s a receipt, ratio %.3f\n", s - o, s / o }'

# --- 2. queue wait under load on a fast register
start_emulator "$build/emulator/ztv-emulator" "$work/emulator-fast.out" --print-ms 0 --print-line-ms 0 --byte-us 0 \
  --reaction-us 0 || exit 1
mkdir -p "$work/load"
start_service "$work/load" --short-pauses 50 || exit 1
token=$(cat "$work/load/token")
post warm-up "$sample" >/dev/null
start=$(date +%s.%N)
for c in $(seq "$clients"); do
  (for r in $(seq "$receipts"); do post "load-$c-$r" "$sample" >/dev/null; done) &
done
wait $(jobs -p | grep -vx "$service_pid\|$emulator_pid")
elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
metrics=$(curl -s --max-time 10 -H "Authorization: Bearer $token" "http://127.0.0.1:$listen_port/metrics")
stop_service
stop_emulator
echo "$clients clients x $receipts receipts at once on a fast ztv-emulator: $((clients * receipts)) receipts in $elapsed s"
grep '^ztv_queue_wait_seconds_' <<<"$metrics" | awk '
  /_bucket/ { match($0, /le="[^"]*"/); le = substr($0, RSTART + 4, RLENGTH - 5); n++; bound[n] = le; cum[n] = $NF }
  /_count/ { count = $NF }
  /_sum/ { sum = $NF }
  END {
    rank = 0.99 * count; lower = 0; below = 0
    for (k = 1; k <= n; k++) {
      if (cum[k] >= rank) {
        if (bound[k] == "+Inf") { p99 = lower " (above the last bound)"; break }
        p99 = sprintf("%.3f", lower + (bound[k] - lower) * (rank - below) / (cum[k] - below)); break
      }
      lower = bound[k]; below = cum[k]
    }
    printf "  queue wait: %d waits, mean %.3f s, 99th percentile %s s\n", count, sum / count, p99
  }'
