#!/bin/bash
# The lineaddr command against ztv-emulator on a pseudo-terminal, in real time: read, write, read
# before and after the register restarts (its EEPROM kept in a file), and the failures.
#   lineaddr_on_pty.sh LINEADDR EMULATOR WORK
set -u
lineaddr=$(realpath "$1") emulator=$(realpath "$2") work=$(realpath -m "$3")
. "$(dirname "$0")/../../tests/wine/lib.sh"
rm -rf "$work"
mkdir -p "$work"
trap stop_emulator EXIT
eeprom=$work/eeprom.bin
passed=0 failed=0

# run NAME STATUS STDOUT STDERR -- ARGS...: runs lineaddr and compares its status and output.
run() {
  local name=$1 status=$2 out=$3 err=$4
  shift 5
  "$lineaddr" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -eq "$status" ] && [ "$(cat "$work/out")" = "$out" ] && [ "$(cat "$work/err")" = "$err" ]; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: status $got (want $status)"
    echo "  stdout: $(cat "$work/out")  (want: $out)"
    echo "  stderr: $(cat "$work/err")  (want: $err)"
    failed=$((failed + 1))
  fi
}

# check NAME COMMAND...: a condition on what the emulator heard.
check() {
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

read_done=$'Сетевой номер: 5\nЧтение завершено'
start_emulator "$emulator" "$work/emulator1.out" --net 5 --eeprom "$eeprom" --log "$work/line1.log" || exit 1
export ZTV_COM1=$pty ZTV_COM2=$work/no-such-port ZTV_COM12=$pty
run "read finds the register at 5" 0 "$read_done" "" -- read --port 1
run "COM12, where USB adapters usually are, reads it too" 0 "$read_done" "" -- read --port 12
run "a port that cannot be opened" 1 "" "Выбранный COM-порт недоступен" -- write --port 2 4
run "write 3" 0 "Запись завершена" "Запись завершена. Необходимо перестартовать ККМ." -- write --port 1 3
run "read before the restart: 3 from the register still at 5" 0 $'Сетевой номер: 3\nЧтение завершено' "" -- read --port 1
check "the EEPROM file holds 03 FC at 0x0133" \
  test "$(od -An -tx1 -j $((0x133)) -N2 "$eeprom" | tr -d ' ')" = "03fc"
check "before the restart nobody answers to 3" sh -c "! grep -q 'heard 03 mark -> 03' '$work/line1.log'"
stop_emulator

start_emulator "$emulator" "$work/emulator2.out" --net 5 --eeprom "$eeprom" --log "$work/line2.log" || exit 1
export ZTV_COM1=$pty
run "read after the restart" 0 $'Сетевой номер: 3\nЧтение завершено' "" -- read --port 1
check "after the restart the register answers to 3" grep -q 'heard 03 mark -> 03' "$work/line2.log"
check "the read frame 04 16 33 01 01 B0 in data mode" grep -q 'heard B0 space -> B0 01 03 FB' "$work/line2.log"
stop_emulator

start_emulator "$emulator" "$work/emulator3.out" --silent || exit 1
export ZTV_COM1=$pty
start=$(date +%s%N)
run "a silent register" 1 "" "Нет связи с ККМ" -- read --port 1
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "     the search over 16 silent stations took $elapsed_ms ms"
# Not a speed test: sixteen 50 ms waits, and a hang would be seconds more.
check "no hang on a silent line" test "$elapsed_ms" -lt 10000
stop_emulator

run "a port beyond the dialog's 99 is refused" 2 "" "$("$lineaddr" 2>&1)" -- read --port 100
run "a value above 15 is refused" 2 "" "$("$lineaddr" 2>&1)" -- write --port 1 16
run "no port" 2 "" "$("$lineaddr" 2>&1)" -- read

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
