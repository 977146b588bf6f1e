#!/bin/bash
# ztv-receipt --pty starts ztv-emulator; killed in the middle of its receipt, it must not leave the
# emulator running.
#   emulator_ends_with_tool.sh ZTV_RECEIPT TABLES
set -uo pipefail
tool=${1:?usage: emulator_ends_with_tool.sh ZTV_RECEIPT TABLES}
tables=${2:?}

"$tool" --tables "$tables" --pty >/dev/null 2>&1 &
tool_pid=$!

# Its emulator, once started (up to 10 s).
emulator_pid=
for _ in $(seq 1 200); do
  emulator_pid=$(cat /proc/"$tool_pid"/task/*/children 2>/dev/null | tr -s ' ' '\n' | grep -m1 . || true)
  [ -n "$emulator_pid" ] && break
  sleep 0.05
done
if [ -z "$emulator_pid" ]; then
  kill -KILL "$tool_pid" 2>/dev/null
  echo "FAIL: ztv-receipt started no emulator" >&2
  exit 1
fi
grep -q ztv-emulator /proc/"$emulator_pid"/cmdline || { echo "FAIL: child $emulator_pid is not ztv-emulator" >&2; kill -KILL "$tool_pid"; exit 1; }

sleep 0.5  # the receipt is under way
kill -KILL "$tool_pid"
wait "$tool_pid" 2>/dev/null

# The emulator ends within 5 s; it is no child of this shell, so its pid is watched.
for _ in $(seq 1 100); do
  if ! kill -0 "$emulator_pid" 2>/dev/null || grep -q '^State:.*Z' /proc/"$emulator_pid"/status 2>/dev/null; then
    echo "ztv-emulator $emulator_pid ended with its killed tool"
    exit 0
  fi
  sleep 0.05
done
echo "FAIL: ztv-emulator $emulator_pid still runs after its tool was killed" >&2
kill -TERM "$emulator_pid" 2>/dev/null
exit 1
