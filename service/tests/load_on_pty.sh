#!/bin/bash
# ztv-service on ztv-emulator's pseudo-terminal under load: CLIENTS clients at once, each sending
# RECEIPTS receipts one after another under keys of its own, then every client sending every key
# again. The register prints each receipt exactly once and whole (its two lines together, its
# total theirs), every answer says printed with a number no other receipt got, and the retries
# answer byte for byte as the first time and print nothing. The register is made fast (no
# printing time, no line time, the engine's pauses a fiftieth): what is tested is the service's
# queue and journal, not the register's speed. A run whose only fault is receipts the register's
# link lost (error 2 in the service's trace; none printed twice or mixed) is run once more: see
# the reruns of the scripts under Wine (link_lost in tests/wine/lib.sh).
#   load_on_pty.sh ZTV_SERVICE EMULATOR WORK [CLIENTS RECEIPTS]
set -u
service=$(realpath "$1") emulator=$(realpath "$2") work=$(realpath -m "$3")
clients=${4:-20} receipts=${5:-50}
. "$(dirname "$0")/../../tests/wine/lib.sh"
. "$(dirname "$0")/service_lib.sh"
trap 'stop_service; stop_emulator' EXIT

# The load takes the machine's processors: the load test of another build folder (the plain and
# the sanitizer build's tests may run at once) waits for this one to end, so that neither starves
# the other's register past its time-outs.
exec 9>"${TMPDIR:-/tmp}/ztv-service-load.lock"
flock 9

# client C ROUND: sends the client's receipts in turn, one curl for all of them (one connection,
# as a till keeps it); each answer's body goes to WORK/ROUND/C-R, the status codes in order to
# WORK/ROUND/C.codes. Receipt R of client C holds the lines "C<c> R<r> A" at c.rr roubles and
# "C<c> R<r> B" at 1 rouble.
client() {
  local c=$1 round=$2 r args=()
  for r in $(seq "$receipts"); do
    [ "$r" -gt 1 ] && args+=(--next)
    args+=(-s -o "$work/$round/$c-$r" -w '%{http_code}\n' --max-time 600 -X POST
      -H "Authorization: Bearer $token" -H "Idempotency-Key: load-$c-$r" -H 'Content-Type: application/json'
      --data "{\"kind\":\"sale\",\"lines\":[{\"name\":\"C$c R$r A\",\"price\":$c.$(printf %02d "$r"),\"quantity\":1,\"department\":1},{\"name\":\"C$c R$r B\",\"price\":1,\"quantity\":1,\"department\":2}]}"
      "http://127.0.0.1:$listen_port/v1/receipts")
  done
  curl "${args[@]}" >"$work/$round/$c.codes"
}

# round NAME: all clients at once; prints the seconds it took.
round() {
  mkdir -p "$work/$1"
  local start=$SECONDS pids=() c
  for c in $(seq "$clients"); do
    client "$c" "$1" &
    pids+=($!)
  done
  wait "${pids[@]}"
  echo $((SECONDS - start))
}

# run_scenario: both rounds on a fresh register and service; sets `twice` and `mixed` (what the
# tape shows printed twice or mixed) and is true when every check passed.
run_scenario() {
  passed=0 failed=0 twice=0 mixed=0
  rm -rf "$work"
  mkdir -p "$work"
  start_emulator "$emulator" "$work/emulator.out" --tape "$work/tape.txt" --print-ms 0 --print-line-ms 0 --byte-us 0 \
    --reaction-us 0 || exit 1
  start_service "$work/data" --short-pauses 50 || exit 1
  token=$(cat "$work/data/token")

  total=$((clients * receipts))
  took=$(round first)
  answers=$(grep -l '"status":"printed"' "$work"/first/*-* | wc -l)
  check "$total receipts sent by $clients clients at once in ${took} s: $answers answered printed" test "$answers" -eq "$total"
  codes=$(cat "$work"/first/*.codes | sort | uniq -c | tr -s ' ' | tr '\n' ';')
  check "every answer is 200 ($codes)" test "$codes" = " $total 200;"
  distinct=$(grep -ho '"number":[0-9]*' "$work"/first/*-* | sort -u | wc -l)
  check "every receipt answered printed has a number of its own ($distinct distinct)" test "$distinct" -eq "$total"

  took=$(round again)
  same=0
  for f in "$work"/first/*-* "$work"/first/*.codes; do cmp -s "$f" "$work/again/${f##*/}" && same=$((same + 1)); done
  check "every key sent again in ${took} s: the answers and codes as the first time ($same of $((total + clients)) files)" \
    test "$same" -eq $((total + clients))
  metrics=$(curl -s --max-time 10 -H "Authorization: Bearer $token" "http://127.0.0.1:$listen_port/metrics")
  check "the service counted $total receipts printed" grep -qx "ztv_receipts_total{status=\"printed\"} $total" <<<"$metrics"
  stop_service
  done=$(grep -c '"t":"done"' "$work/data/receipts.journal")
  check "the journal holds $total outcomes (found $done)" test "$done" -eq "$total"

  stop_emulator  # it writes the tape when it stops
  # Each receipt on the tape: line A, its quantity and department lines, line B and its two, the
  # total, the payment. The total must be A's price and one rouble: lines of two receipts never mix.
  report=$(awk -v want="$total" '
    /^C[0-9]+ R[0-9]+ [AB]$/ { names[++n] = $0; next }
    /^ИТОГ/ {
      split(names[1], a, " "); split(names[2], b, " ")
      id = a[1] " " a[2]
      if (n != 2 || a[3] != "A" || b[3] != "B" || b[1] " " b[2] != id) { bad++; print "mixed: " names[1] " / " names[2] > "/dev/stderr" }
      else {
        price = substr(a[1], 2) + substr(a[2], 2) / 100 + 1
        if (sprintf("%.2f", price) != $NF) { bad++; print "total " $NF " for " id > "/dev/stderr" }
        if (seen[id]++) { twice++; print "twice: " id > "/dev/stderr" }
      }
      receipts++; n = 0; delete names
    }
    END { printf "%d %d %d %d\n", receipts, length(seen), bad + 0, twice + 0 }' "$work/tape.txt")
  read -r onTape distinctOnTape mixed twice <<<"$report"
  check "the tape holds $total receipts (found $onTape), each once ($distinctOnTape distinct, $twice twice)" \
    test "$onTape" -eq "$total" -a "$distinctOnTape" -eq "$total" -a "$twice" -eq 0
  check "no receipt on the tape mixes lines of another or has another total ($mixed)" test "$mixed" -eq 0
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

run_scenario && exit 0
# A receipt printed twice or mixed with another is a fault whatever the link did.
[ "$twice" -eq 0 ] && [ "$mixed" -eq 0 ] || exit 1
link_lost "$work"/data/TraceLog/*.log || exit 1
for trace in "$work"/data/TraceLog/*.log; do trace_failures "$trace"; done
run_scenario
