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
. "$here/../../tests/wine/lib.sh"
rm -rf "$work"
mkdir -p "$work/config"
export XDG_CONFIG_HOME="$work/config"
export ZTV_COM1="$work/no-such-device"
trap stop_emulator EXIT

start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" --log "$work/line.log" || exit 1
bash "$here/../set-port-device.sh" 1 "$pty" >/dev/null || { echo "set-port-device.sh failed"; exit 1; }
echo "== receipt through the Native API component (libpelarcom.so), PortDevice1 = $pty"
timeout 300 "$host" "$lib" receipt "$tables" 0
status=$?

stop_emulator  # it writes the tape when it stops
show_tape "$work/tape.txt"
sale_receipt_first "$work/tape.txt" "$tables" || status=1
[ "$status" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$status"
