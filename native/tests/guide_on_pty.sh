#!/bin/bash
# The guide's examples for 1C on Linux against libpelarcom.so, natively: the host simulator reads
# them from the guide's own text, loads the library as 1C:Enterprise on Linux does and runs their
# twin scripts on ztv-emulator's pseudo-terminal, port 1 named in the settings file (PortDevice1)
# while ZTV_COM1 points nowhere. The sample tables are in a folder of their own, as the server
# wrote them; client/ is a cashier's empty folder. The example prints the sample sale: it must be
# the first receipt on the emulator's tape.
#   guide_on_pty.sh LIBRARY NATIVE_GUIDE EMULATOR SOURCE_ROOT WORK
set -u
lib=$(realpath "$1") guide=$(realpath "$2") emulator=$(realpath "$3") root=$(realpath "$4") work=$(realpath -m "$5")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/wine/lib.sh"
rm -rf "$work"
mkdir -p "$work/config" "$work/tables" "$work/client"
cp "$root"/examples/*.dbf "$work/tables/"
export XDG_CONFIG_HOME="$work/config"
export ZTV_COM1="$work/no-such-device"
trap stop_emulator EXIT

start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" --log "$work/line.log" || exit 1
bash "$here/../set-port-device.sh" 1 "$pty" >/dev/null || { echo "set-port-device.sh failed"; exit 1; }
echo "== the guide's Linux examples through libpelarcom.so, PortDevice1 = $pty"
timeout 300 "$guide" "$lib" "$root" "TABLES=$work/tables/" "SERVER=$work/tables" "CLIENT=$work/client" |
  tee "$work/guide.out"
status=${PIPESTATUS[0]}

stop_emulator  # it writes the tape when it stops
show_tape "$work/tape.txt"
sale_receipt_first "$work/tape.txt" "$root/examples" || status=1
exit "$status"
