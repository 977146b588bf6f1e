# Sourced by the scripts that drive the x64 build through COM under Wine with COM1 on the pty of
# ztv-emulator (tools/bench/com_receipt_bench.sh), with $work naming a throw-away folder and
# $emulator the machine's own ztv-emulator. Sets $wine and $wineserver, and a fresh prefix in
# $work/prefix with the locale 1C users have when the machine knows it; $work is emptied.
. "$(dirname "${BASH_SOURCE[0]:-$0}")/lib.sh"
find_wine
new_prefix "$work"

# start_com1_register DLL LOG: registers a copy of DLL in the prefix, starts the emulator
# (register 0, tape in $work/tape.txt, line log LOG) and maps COM1 to its pty. Sets
# $emulator_pid and $pty; the caller stops the emulator. Fails with a message on stdout.
start_com1_register() {
  cp "$1" "$work/"
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1
  timeout 120 "$wine" regsvr32 /s "$work/$(basename "$1")" || { echo "regsvr32 failed"; return 1; }
  start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" --log "$2" || return 1
  map_com1 "$pty" "$work"
}
