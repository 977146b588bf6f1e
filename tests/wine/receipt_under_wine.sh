#!/bin/bash
# End to end through COM: pelarcom.dll registered in a throw-away Wine prefix, COM1 mapped to the
# pseudo-terminal of ztv-emulator, and the host simulator calling the receipt-online object as
# 1C:Enterprise does. Afterwards the emulator's paper tape must hold the receipt's purchases.
#   receipt_under_wine.sh DLL HOSTSIM EMULATOR TABLES WORK
set -u
dll=$(realpath "$1") hostsim=$(realpath "$2") emulator=$(realpath "$3") tables=$(realpath "$4") work=$(realpath -m "$5")

. "$(dirname "$0")/lib.sh"
registered_prefix "$work" "$dll" "$hostsim" || exit 1

start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" --log "$work/line.log" || exit 1
map_com1 "$pty" "$work" || exit 1

tables_win=$(timeout 60 "$wine" winepath -w "$tables" 2>/dev/null | tr -d '\r')
echo "== receipt through COM under Wine (LC_ALL=${LC_ALL:-unset}), COM1 = $pty, tables $tables_win"
timeout 300 "$wine" "$work/$(basename "$hostsim")" receipt "$tables_win" 0 | tr -d '\r'
status=${PIPESTATUS[0]}

stop_emulator  # it writes the tape when it stops
echo "== the emulator's paper tape"
sed 's/^/  | /' "$work/tape.txt"

# The sale receipt, first on the tape, is the one the sample tables must give.
expected="$tables/sale-receipt.tape"
if head -n "$(wc -l <"$expected")" "$work/tape.txt" | diff -u "$expected" -; then
  echo "ok   the sale receipt on the tape equals the expected receipt"
else
  echo "FAIL: the sale receipt on the tape differs from the expected receipt"; status=1
fi
[ "$status" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$status"
