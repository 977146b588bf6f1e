#!/bin/bash
# The sample receipt through the Native API component, natively: libpelarcom.so loaded by the
# host simulator as 1C:Enterprise on Linux loads it, port 1 named in the settings file
# (PortDevice1) as ztv-emulator's pseudo-terminal, while ZTV_COM1 points nowhere. The sale receipt,
# first on the emulator's tape, must equal the expected receipt beside the sample tables: the same
# tape as in-process, through ztv-receipt on the pty, and through COM under Wine. The trace line of
# Init names the project version VERSION, as the COM object's names its version resource.
#   receipt_on_pty.sh LIBRARY HOST EMULATOR TABLES WORK VERSION
set -u
lib=$(realpath "$1") host=$(realpath "$2") emulator=$(realpath "$3") tables=$(realpath "$4") work=$(realpath -m "$5") version=$6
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
created=$(cat "$work"/config/Norvel/pelarcom/TraceLog/*.log 2>/dev/null | iconv -f CP1251 -t UTF-8 |
  grep -m 1 'Создание объекта компоненты' | tr -d '\r')
if [ "${created#* }" = "Создание объекта компоненты. Версия $version" ]; then
  echo "ok   the trace names version $version"
else
  echo "FAIL the trace line of Init: ${created:-none} (want version $version)"
  status=1
fi
[ "$status" -eq 0 ] && echo "2 passed, 0 failed" || echo "failed"
exit "$status"
