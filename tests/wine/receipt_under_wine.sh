#!/bin/bash
# End to end through COM: pelarcom.dll registered in a throw-away Wine prefix, COM1 mapped to the
# pseudo-terminal of ztv-emulator, and the host simulator calling the receipt-online object as
# 1C:Enterprise does. Afterwards the emulator's paper tape must hold the receipt's purchases; the
# tape is also kept as a picture (WORK/tape.png). A run that lost the register's link is run once
# more (see link_lost in lib.sh).
#   receipt_under_wine.sh DLL HOSTSIM EMULATOR TABLES WORK
set -u
dll=$(realpath "$1") hostsim=$(realpath "$2") emulator=$(realpath "$3") tables=$(realpath "$4") work=$(realpath -m "$5")

. "$(dirname "$0")/lib.sh"

# run_scenario: one whole run in a fresh prefix; true when the host simulator and the tape pass.
run_scenario() {
  registered_prefix "$work" "$dll" "$hostsim" || exit 1
  start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" --png "$work/tape.png" \
    --log "$work/line.log" || exit 1
  map_com1 "$pty" "$work" || exit 1

  tables_win=$(timeout 60 "$wine" winepath -w "$tables" 2>/dev/null | tr -d '\r')
  echo "== receipt through COM under Wine (LC_ALL=${LC_ALL:-unset}), COM1 = $pty, tables $tables_win"
  timeout 300 "$wine" "$work/$(basename "$hostsim")" receipt "$tables_win" 0 | tr -d '\r'
  status=${PIPESTATUS[0]}

  stop_emulator  # it writes the tape and its picture when it stops
  echo "== the tape as a picture: $work/tape.png"
  show_tape "$work/tape.txt"
  sale_receipt_first "$work/tape.txt" "$tables" || status=1
  [ "$status" -eq 0 ] || show_dialogue "$work"
  [ "$status" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
  [ "$status" -eq 0 ]
}

run_scenario && exit 0
link_lost || exit 1
run_scenario
