#!/bin/bash
# The guide against the library: pelarcom.dll registered in a throw-away Wine prefix, COM1 mapped
# to the pseudo-terminal of ztv-emulator, the sample receipt tables in a folder of their own, and
# the host simulator's script mode checking every name of the guide through COM and running the
# twin script of every 1C example. The work folder is the infobase's folder (КаталогИБ(), where a
# 7.7 example finds pelarcom.dll); tables/ is what the server wrote, client/ the cashier's empty
# folder that the thin-client example fills. Then the technician's command, as the Windows console program,
# must report the serial number and the receipt number the object reported on the same register.
# A run that lost the register's link is run once more (see link_lost in lib.sh).
#   guide_under_wine.sh DLL HOSTSIM_SCRIPT EMULATOR SOURCE_ROOT WORK ZTV_TECH_EXE
set -u
dll=$(realpath "$1") hostsim=$(realpath "$2") emulator=$(realpath "$3") root=$(realpath "$4") work=$(realpath -m "$5")
tech=$(realpath "$6")

. "$root/tests/wine/lib.sh"
winpath() { timeout 60 "$wine" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# run_scenario: one whole run in a fresh prefix; true when every check passed.
run_scenario() {
  registered_prefix "$work" "$dll" "$hostsim" "$tech" || exit 1
  mkdir -p "$work/tables" "$work/client"
  cp "$root"/examples/*.dbf "$work/tables/"
  start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" --log "$work/line.log" || exit 1
  map_com1 "$pty" "$work" || exit 1

  echo "== the guide under Wine (LC_ALL=${LC_ALL:-unset}), COM1 = $pty"
  timeout 600 "$wine" "$work/$(basename "$hostsim")" guide "$(winpath "$root/docs")" "$(winpath "$root/tests/guide/scripts")" \
    "TABLES=$(winpath "$work/tables")" "SERVER=$(winpath "$work/tables")" "CLIENT=$(winpath "$work/client")" \
    "IB=$(winpath "$work")" | tr -d '\r' | tee "$work/guide.out"
  status=${PIPESTATUS[0]}

  echo "== ztv-tech.exe on the same register"
  timeout 120 "$wine" "$work/$(basename "$tech")" --port 1 --net 0 --json serial counters >"$work/tech.json" 2>"$work/tech.err"
  tech_status=$?
  tr -d '\r' <"$work/tech.json"
  serial=$(sed -n 's/.* get НомерККМ = \([0-9]*\)$/\1/p' "$work/guide.out" | tail -n 1)
  receipt=$(sed -n 's/.* get НомерЧека = \([0-9]*\)$/\1/p' "$work/guide.out" | tail -n 1)
  if [ "$tech_status" -eq 0 ] && [ -n "$serial" ] && [ -n "$receipt" ] && grep -q "\"serial\": $serial\b" "$work/tech.json" &&
     grep -q "\"receipt\": $receipt\b" "$work/tech.json"; then
    echo "ok   ztv-tech.exe reports serial number $serial and receipt $receipt, as the object did"
  else
    echo "FAIL ztv-tech.exe (status $tech_status) disagrees with the object (serial $serial, receipt $receipt): $(cat "$work/tech.err")"
    status=1
  fi

  stop_emulator  # it writes the tape when it stops
  echo "== the emulator's paper tape"
  sed 's/^/  | /' "$work/tape.txt"
  [ "$status" -eq 0 ] || show_dialogue "$work"
  [ "$status" -eq 0 ]
}

run_scenario && exit 0
link_lost || exit 1
run_scenario
