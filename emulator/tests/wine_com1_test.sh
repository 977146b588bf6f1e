#!/bin/sh
# The Windows serial port under Wine against ztv-emulator:
#   wine_com1_test.sh EMULATOR PROBE WINE PREFIX
# Starts the emulator, maps COM1 to its pty in a throw-away Wine prefix (the registry value
# HKLM\Software\Wine\Ports, then a restart of that prefix's wine server), runs the probe, and
# checks that the emulator heard address bytes with mark parity and frame bytes with space
# parity. Every wait is bounded.
set -u
emulator=$1 probe=$2 wine=$3 prefix=$4

. "$(dirname "$0")/../../tests/wine/lib.sh"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_russian_locale
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver

rm -rf "$prefix"
mkdir -p "$prefix"
log="$prefix/line.log"

cleanup() {
  stop_emulator
  timeout 30 "$wineserver" -k >/dev/null 2>&1
}
trap cleanup EXIT

start_emulator "$emulator" "$prefix/emulator.out" --net 2 --state 7 --log "$log" || exit 1
map_com1 "$pty" "$prefix" || exit 1

timeout 120 "$wine" "$probe" >"$prefix/probe.out" 2>&1
rc=$?
if [ $rc -ne 0 ]; then
  echo "probe failed with $rc:"
  grep -v '^ *[0-9a-fx]*:' "$prefix/probe.out" | tail -n 5
  # The whole picture: how many address and data bytes arrived, and the last of them.
  echo "the emulator heard $(grep -c ' mark' "$log") address and $(grep -c ' space' "$log") data bytes; the last:"
  tail -n 20 "$log"
  exit 1
fi
cat "$prefix/probe.out"
# Address byte 2 with mark parity and its answer; the status frame 01 0E F0 with space parity,
# accepted (a mark byte inside it would have made the register start over) and answered with
# the echo and the status reply of state 7 (length 0A, state 07).
grep -q 'heard 02 mark -> 02' "$log" || { echo "no address byte with mark parity"; exit 1; }
grep -q 'heard F0 space -> F0 0A 07 ' "$log" || { echo "no status frame with space parity"; exit 1; }
echo "COM1 on $pty: mark and space parity seen by the emulator"
exit 0
