#!/bin/bash
# ztv-service on ztv-emulator's pseudo-terminal, killed with SIGKILL at each step of a receipt
# (key and request written; counters written and nothing sent; the purchases and the total in the
# register, the close not sent; the register printing the closed receipt; the register's answer
# in, the outcome not written; the outcome written, not answered), started again on the same data
# folder and asked again with the same key: every receipt is on the tape exactly once, and the
# answer after the restart says printed with a number no other receipt was given.
#   kill_and_retry.sh ZTV_SERVICE EMULATOR WORK
set -u
service=$(realpath "$1") emulator=$(realpath "$2") work=$(realpath -m "$3")
. "$(dirname "$0")/../../tests/wine/lib.sh"
. "$(dirname "$0")/service_lib.sh"
rm -rf "$work"
mkdir -p "$work"
trap 'stop_service; stop_emulator' EXIT

# post DATA KEY NAME: sends the receipt; the answer's body goes to $work/answer, its status to $code.
post() {
  rm -f "$work/answer"  # a request that gets no answer must not find the last one's
  code=$(curl -s -o "$work/answer" -w '%{http_code}' --max-time 120 -X POST \
    -H "Authorization: Bearer $(cat "$1/token")" -H "Idempotency-Key: $2" -H 'Content-Type: application/json' \
    --data "{\"kind\":\"sale\",\"lines\":[{\"name\":\"$3\",\"price\":12.34,\"quantity\":1,\"department\":1}]}" \
    "http://127.0.0.1:$listen_port/v1/receipts")
  echo "$code" >"$work/code"  # for a caller that ran it in the background
}

# kill_while_printing DATA KEY NAME: sends the receipt and kills the service once its trace says
# the register closed it: the register is then printing (for the three seconds it is told to take).
kill_while_printing() {
  local closed trace
  closed=$(printf 'Чек закрыт на кассе' | iconv -f UTF-8 -t CP1251)
  post "$@" &
  local client=$!
  for _ in $(seq 300); do
    trace=$(ls "$1"/TraceLog/*.log 2>/dev/null | head -n 1)
    [ -n "$trace" ] && grep -qF "$closed" "$trace" && break
    sleep 0.1
  done
  kill -KILL "$service_pid"
  wait "$client"
  code=$(cat "$work/code" 2>/dev/null || echo none)
}

# The register prints for three seconds: long enough to be caught printing.
start_emulator "$emulator" "$work/emulator.out" --tape "$work/tape.txt" --print-ms 3000 --print-line-ms 0 || exit 1
steps="begun started sent printing printed done"
numbers=
for step in $steps; do
  data=$work/$step
  mkdir -p "$data"
  name="ШАГ $step"
  if [ "$step" = printing ]; then
    start_service "$data" || { failed=$((failed + 1)); continue; }
    kill_while_printing "$data" "key-$step" "$name"
  else
    start_service "$data" --kill-at "$step" || { failed=$((failed + 1)); continue; }
    post "$data" "key-$step" "$name"
  fi
  wait "$service_pid" 2>/dev/null
  status=$?
  service_pid=
  check "$step: the service died by SIGKILL with no answer (status $status, http $code)" \
    test "$status" -eq 137 -a "$code" = 000
  start_service "$data" || { failed=$((failed + 1)); continue; }
  post "$data" "key-$step" "$name"
  first=$(cat "$work/answer" 2>/dev/null)
  check "$step: the retry after the restart answers printed (http $code): $first" \
    grep -q '"status":"printed"' "$work/answer"
  # What the restart found: nothing had reached the close, the register had counted it, or the
  # journal held the answer already. It tells that the kill came at the step it was meant for.
  case $step in
    begun|started|sent) settled='outcome="not_printed"} 1' ;;
    printing|printed) settled='outcome="printed"} 1' ;;
    done) settled='outcome="printed"} 0' ;;
  esac
  metrics=$(curl -s --max-time 10 -H "Authorization: Bearer $(cat "$data/token")" "http://127.0.0.1:$listen_port/metrics")
  check "$step: the restart settled it as ztv_resolved_after_restart_total{$settled" \
    grep -qF "ztv_resolved_after_restart_total{$settled" <<<"$metrics"
  post "$data" "key-$step" "$name"
  check "$step: the next retry answers the same (http $code)" test "$(cat "$work/answer" 2>/dev/null)" = "$first"
  numbers="$numbers $(sed -n 's/.*"number":\([0-9]*\).*/\1/p' "$work/answer")"
  stop_service
done
repeated=$(echo $numbers | tr ' ' '\n' | sort | uniq -d)
check "every receipt answered printed has a number of its own (numbers:$numbers)" test -z "$repeated"

stop_emulator  # it writes the tape when it stops
for step in $steps; do
  n=$(grep -cx "ШАГ $step" "$work/tape.txt")
  check "$step: on the tape exactly once (found $n)" test "$n" -eq 1
done
total=$(grep -c '^ИТОГ' "$work/tape.txt")
count=$(echo $steps | wc -w)
check "$count receipts on the tape in all (found $total)" test "$total" -eq "$count"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
