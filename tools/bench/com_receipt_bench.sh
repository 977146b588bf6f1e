#!/bin/bash
# Processor time over wall time of the receipt session through COM under Wine: pelarcom.dll
# registered in a throw-away prefix, COM1 mapped to the pty of ztv-emulator, and the host
# simulator calling the receipt-online object as 1C:Enterprise does (the port taken, a sale, a
# return and an empty receipt printed, the journal, the clock and the serial number read).
#
# The window runs from the first byte the register hears to the last one. Processor time is that
# of the host process (every thread) and of the prefix's wine server, summed from the kernel's
# per-thread run-time counters (nanoseconds) sampled every 10 ms; the register emulator's own time
# is not counted. Waiting on the port should cost next to nothing; what remains is the work of the
# exchanges and of the trace log, much of it requests to the wine server. The machine's load is
# printed beside the figures, since a busy machine makes every switch to the server dearer.
#   com_receipt_bench.sh [DLL HOSTSIM EMULATOR [TABLES [WORK]]]
# Without arguments it takes pelarcom.dll and hostsim.exe from build/mingw-x64 and the machine's
# own ztv-emulator that build made (its cache variable ZTV_HOST_EMULATOR): run
# `cmake --build --preset mingw-x64` first.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/mingw-x64"
built() { find "$build" -name "$1" -not -path '*/host-emulator/*' -print -quit 2>/dev/null; }
dll=${1:-$(built pelarcom.dll)}
hostsim=${2:-$(built hostsim.exe)}
emulator=${3:-$(sed -n 's/^ZTV_HOST_EMULATOR:INTERNAL=//p' "$build/CMakeCache.txt" 2>/dev/null)}
for f in "$dll" "$hostsim" "$emulator"; do
  [ -n "$f" ] && [ -f "$f" ] || { echo "pelarcom.dll, hostsim.exe or ztv-emulator not found: build the preset mingw-x64 or name them" >&2; exit 2; }
done
dll=$(realpath "$dll") hostsim=$(realpath "$hostsim") emulator=$(realpath "$emulator")
tables=$(realpath "${4:-$root/examples}") work=$(realpath -m "${5:-$root/build/com-receipt-bench}")

. "$root/tests/wine/com1_session.sh"
cp "$hostsim" "$work/"

emulator_pid= host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null && wait "$host_pid" 2>/dev/null
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null && wait "$emulator_pid" 2>/dev/null
  stop_wine
}
trap cleanup EXIT

log="$work/line.log"
start_com1_register "$dll" "$log" >&2 || exit 1
# A persistent server: it stays up between the programs below and is the one measured.
"$wineserver" -p >/dev/null 2>&1
tables_win=$(timeout 60 "$wine" winepath -w "$tables" 2>/dev/null | tr -d '\r')
# The prefix's own start-up (services, devices) is over before the measured program starts.
timeout 60 "$wine" "$work/$(basename "$hostsim")" list >/dev/null 2>&1
server_pid=
for p in /proc/[0-9]*; do
  case $(cat "$p/comm" 2>/dev/null) in wineserver*) ;; *) continue ;; esac
  tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" && server_pid=${p#/proc/}
done
[ -n "$server_pid" ] || { echo "the prefix's wine server is not running" >&2; exit 1; }

# Run time of every thread, in ns: when it was first seen, and when the register last heard a
# byte. A thread that ends loses at most one sampling step.
declare -A first_ns end_ns
sample() {  # sample [end]
  local t ns rest
  for t in /proc/"$host_pid"/task/* /proc/"$server_pid"/task/*; do
    read -r ns rest 2>/dev/null <"$t/schedstat" || continue
    [ -n "${first_ns[$t]+x}" ] || first_ns[$t]=$ns
    [ -n "${1:-}" ] && end_ns[$t]=$ns
  done
}
# Run time within the window of the threads under /proc/PID/ ($1).
cpu_ns() {
  local t sum=0
  for t in "${!end_ns[@]}"; do
    case $t in "$1"*) sum=$((sum + end_ns[$t] - first_ns[$t])) ;; esac
  done
  echo "$sum"
}

# Started without a wrapper, so that $! is the host process itself; the loop bounds its time.
"$wine" "$work/$(basename "$hostsim")" receipt "$tables_win" 0 >"$work/hostsim.out" 2>&1 &
host_pid=$!
deadline=$((SECONDS + 300))
exec 3<"$log"
exec 4<> <(:)  # an idle pipe: `read -t` on it is a sleep without a process
start= end= heard=0
while kill -0 "$host_pid" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || { echo "the host simulator did not finish within 300 s" >&2; exit 1; }
  grew=
  while read -r -u 3 _; do grew=1; heard=$((heard + 1)); done
  now=$EPOCHREALTIME
  if [ -z "$start" ]; then
    first_ns=()  # the window opens at the first byte
    sample
    [ -n "$grew" ] && start=$now end=$now
  else
    sample $grew
    [ -n "$grew" ] && end=$now
  fi
  read -r -t 0.01 -u 4 _
done
wait "$host_pid"
status=$?
measured=$host_pid host_pid=
while read -r -u 3 _; do heard=$((heard + 1)); done
end_host=$(cpu_ns "/proc/$measured/") end_server=$(cpu_ns "/proc/$server_pid/")

tail -n 1 "$work/hostsim.out" | tr -d '\r'
[ -n "$start" ] || { echo "the register heard nothing" >&2; exit 1; }
wall_us=$(( ${end/[.,]/} - ${start/[.,]/} ))
read -r load _ </proc/loadavg
LC_ALL=C awk -v wall="$wall_us" -v host="$end_host" -v server="$end_server" -v bytes="$heard" -v load="$load" 'BEGIN {
  cpu = host + server
  printf "Receipt session through COM under Wine, %d bytes heard by the register (machine load %s):\n", bytes, load
  printf "  wall time %.3f s; processor time %.3f s (host process %.3f s, wine server %.3f s)\n",
         wall / 1e6, cpu / 1e9, host / 1e9, server / 1e9
  printf "  processor/wall %.2f %%\n", (wall > 0 ? 100 * (cpu / 1e3) / wall : 0)
}'
exit "$status"
