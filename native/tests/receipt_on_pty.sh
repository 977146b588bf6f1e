#!/bin/bash
# The sample receipt through the Native API component, natively: libpelarcom.so loaded by the
# host simulator as 1C:Enterprise on Linux loads it, port 1 named in the settings file
# (PortDevice1) as ztv-emulator's pseudo-terminal, while ZTV_COM1 points nowhere. The sale receipt,
# first on the emulator's tape, must equal the expected receipt beside the sample tables: the same
# tape as in-process, through ztv-receipt on the pty, and through COM under Wine.
#   receipt_on_pty.sh LIBRARY HOST EMULATOR TABLES WORK
set -u
lib=$(realpath "$1") host=$(realpath "$2") emulator=$(realpath "$3") tables=$(realpath "$4") work=$(realpath -m "$5")
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
export ZTV_COM1="$work/no-such-device"

emulator_pid=
cleanup() {
  if [ -n "$emulator_pid" ]; then kill "$emulator_pid" 2>/dev/null; wait "$emulator_pid" 2>/dev/null; fi
  true
}
trap cleanup EXIT

"$emulator" --net 0 --tape "$work/tape.txt" --log "$work/line.log" >"$work/emulator.out" 2>&1 &
emulator_pid=$!
for _ in $(seq 50); do [ -s "$work/emulator.out" ] && break; sleep 0.1; done
pty=$(head -n 1 "$work/emulator.out")
case "$pty" in /dev/*) ;; *) echo "the emulator printed no pty path: $pty"; exit 1 ;; esac

bash "$here/../set-port-device.sh" 1 "$pty" >/dev/null || { echo "set-port-device.sh failed"; exit 1; }
echo "== receipt through the Native API component (libpelarcom.so), PortDevice1 = $pty"
timeout 300 "$host" "$lib" receipt "$tables" 0
status=$?

kill "$emulator_pid" 2>/dev/null
wait "$emulator_pid" 2>/dev/null
emulator_pid=
echo "== the emulator's paper tape"
sed 's/^/  | /' "$work/tape.txt"

expected="$tables/sale-receipt.tape"
if head -n "$(wc -l <"$expected")" "$work/tape.txt" | diff -u "$expected" -; then
  echo "ok   the sale receipt on the tape equals the expected receipt"
else
  echo "FAIL: the sale receipt on the tape differs from the expected receipt"; status=1
fi
[ "$status" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$status"
