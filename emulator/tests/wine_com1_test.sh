#!/bin/sh
# The Windows serial port under Wine against ztv-emulator:
#   wine_com1_test.sh EMULATOR PROBE WINE PREFIX
# Starts the emulator, maps COM1 to its pty in a throw-away Wine prefix (the registry value
# HKLM\Software\Wine\Ports, then a restart of that prefix's wine server), runs the probe, and
# checks that the emulator heard address bytes with mark parity and frame bytes with space
# parity. Every wait is bounded.
set -u
emulator=$1 probe=$2 wine=$3 prefix=$4

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then export LC_ALL=ru_RU.UTF-8; fi
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver=wineserver

rm -rf "$prefix"
mkdir -p "$prefix"
log="$prefix/line.log"
out="$prefix/emulator.out"

"$emulator" --net 2 --state 7 --log "$log" >"$out" 2>&1 &
emulator_pid=$!
cleanup() {
  kill "$emulator_pid" 2>/dev/null
  wait "$emulator_pid" 2>/dev/null
  timeout 30 "$wineserver" -k >/dev/null 2>&1
}
trap cleanup EXIT

tries=0
while [ ! -s "$out" ] && [ $tries -lt 50 ]; do
  sleep 0.1
  tries=$((tries + 1))
done
pty=$(head -n 1 "$out")
case "$pty" in
  /dev/*) ;;
  *) echo "the emulator printed no pty path: $pty"; exit 1 ;;
esac

# The first command in a fresh prefix also initialises it; its output is kept so that a failure
# here says whether reg, the initialisation or the time-out (status 124) was at fault.
# The first command in a fresh prefix also sets the prefix up, and that set-up has been seen to
# fail once in a while; the mapping is a precondition, not what is tested, so it gets three tries.
for attempt in 1 2 3; do
  timeout 180 "$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$pty" /f >"$prefix/reg.out" 2>&1
  rc=$?
  [ $rc -eq 0 ] && break
  echo "reg add failed (status $rc), attempt $attempt"
done
if [ $rc -ne 0 ]; then
  echo "could not map COM1 to $pty (status $rc):"
  tail -n 20 "$prefix/reg.out"
  exit 1
fi
# The wine server reads the port mapping when it starts.
timeout 30 "$wineserver" -k >/dev/null 2>&1
timeout 30 "$wineserver" -w >/dev/null 2>&1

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
