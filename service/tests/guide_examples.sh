#!/bin/bash
# The guide's service chapter against a running ztv-service: one service on ztv-emulator's
# pseudo-terminal (a queue of one place, so that the guide's 503 can be shown), one whose register
# port does not exist (the guide's 502), both with the same token; then the chapter's examples
# are checked and sent by ztv-service-guide-check.
#   guide_examples.sh ZTV_SERVICE EMULATOR CHECKER CHAPTER WORK
set -u
service=$(realpath "$1") emulator=$(realpath "$2") checker=$(realpath "$3") chapter=$(realpath "$4")
work=$(realpath -m "$5")
. "$(dirname "$0")/../../tests/wine/lib.sh"
rm -rf "$work"
mkdir -p "$work/main" "$work/off"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; stop_emulator' EXIT

# start NAME ARGS...: the service in the background; waits up to 10 s for its line; sets `port`.
start() {
  local name=$1
  shift
  port=$((20000 + RANDOM % 20000))
  "$service" --listen "127.0.0.1:$port" "$@" >"$work/$name.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q 'listening' "$work/$name.out" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "ztv-service ($name) did not start: $(cat "$work/$name.out")"
  return 1
}

start_emulator "$emulator" "$work/emulator.out" --tape "$work/tape.txt" || exit 1
start main --port "$pty" --data "$work/main" --queue 1 || exit 1
main_port=$port
start off --port "$work/no-such-port" --data "$work/off" --token-file "$work/main/token" || exit 1
"$checker" "$chapter" "127.0.0.1:$main_port" "127.0.0.1:$port" "$work/main/token"
