#!/bin/bash
# ztv-service on ztv-emulator's pseudo-terminal, killed with SIGKILL at each step of a receipt
# (key and request written; counters written and nothing sent; the register's answer in, the
# outcome not written; the outcome written, not answered), started again on the same data folder
# and asked again with the same key: every receipt is on the tape exactly once, and the answer
# after the restart says printed with the number the register gave it.
#   kill_and_retry.sh ZTV_SERVICE EMULATOR WORK
set -u
service=$(realpath "$1") emulator=$(realpath "$2") work=$(realpath -m "$3")
. "$(dirname "$0")/../../tests/wine/lib.sh"
rm -rf "$work"
mkdir -p "$work"
service_pid=
stop_service() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; fi
  service_pid=
}
trap 'stop_service; stop_emulator' EXIT
passed=0 failed=0
check() {  # check NAME CONDITION...
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

# start_service DATA [ARGS...]: starts it in the background and waits up to 60 s for its line (at
# start it first settles what a killed run left with the register, which may wait for a print).
start_service() {
  local data=$1
  shift
  listen_port=$((20000 + RANDOM % 20000))
  # The last run's output says "listening" too, and the new process truncates the file only once
  # it is running: it goes first.
  rm -f "$data.out"
  "$service" --port "$pty" --data "$data" --listen "127.0.0.1:$listen_port" "$@" >"$data.out" 2>&1 &
  service_pid=$!
  for _ in $(seq 600); do
    grep -q 'listening' "$data.out" 2>/dev/null && return 0
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the service did not start: $(cat "$data.out")"
  return 1
}

# post DATA KEY NAME: sends the receipt; the answer's body goes to $work/answer, its status to $code.
post() {
  rm -f "$work/answer"  # a request that gets no answer must not find the last one's
  code=$(curl -s -o "$work/answer" -w '%{http_code}' --max-time 120 -X POST \
    -H "Authorization: Bearer $(cat "$1/token")" -H "Idempotency-Key: $2" -H 'Content-Type: application/json' \
    --data "{\"kind\":\"sale\",\"lines\":[{\"name\":\"$3\",\"price\":12.34,\"quantity\":1,\"department\":1}]}" \
    "http://127.0.0.1:$listen_port/v1/receipts")
}

start_emulator "$emulator" "$work/emulator.out" --tape "$work/tape.txt" || exit 1
steps="begun started printed done"
for step in $steps; do
  data=$work/$step
  mkdir -p "$data"
  name="ШАГ $step"
  start_service "$data" --kill-at "$step" || { failed=$((failed + 1)); continue; }
  post "$data" "key-$step" "$name"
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
  post "$data" "key-$step" "$name"
  check "$step: the next retry answers the same (http $code)" test "$(cat "$work/answer" 2>/dev/null)" = "$first"
  stop_service
done

stop_emulator  # it writes the tape when it stops
for step in $steps; do
  n=$(grep -cx "ШАГ $step" "$work/tape.txt")
  check "$step: on the tape exactly once (found $n)" test "$n" -eq 1
done
total=$(grep -c '^ИТОГ' "$work/tape.txt")
check "four receipts on the tape in all (found $total)" test "$total" -eq 4
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
