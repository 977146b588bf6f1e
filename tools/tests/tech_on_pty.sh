#!/bin/bash
# ztv-tech against ztv-emulator on a pseudo-terminal, in real time: the values it reads in JSON
# and as text, the search for the network number, the print-out on the tape, and the exit status
# and error text of the failures.
#   tech_on_pty.sh ZTV_TECH EMULATOR WORK
set -u
tech=$(realpath "$1") emulator=$(realpath "$2") work=$(realpath -m "$3")
. "$(dirname "$0")/../../tests/wine/lib.sh"
rm -rf "$work"
mkdir -p "$work"
trap stop_emulator EXIT
passed=0 failed=0

# expect NAME STATUS PATTERN_OUT PATTERN_ERR -- ARGS...: runs ztv-tech; its status must be STATUS
# and its standard output and error must hold the fixed texts given (empty: anything).
expect() {
  local name=$1 status=$2 out=$3 err=$4
  shift 5
  "$tech" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -eq "$status" ] && { [ -z "$out" ] || grep -qF -- "$out" "$work/out"; } &&
     { [ -z "$err" ] || grep -qF -- "$err" "$work/err"; }; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name: status $got (want $status)"
    echo "  stdout: $(cat "$work/out")"
    echo "  stderr: $(cat "$work/err")"
    failed=$((failed + 1))
  fi
}

start_emulator "$emulator" "$work/emulator.out" --net 7 --serial 24681357 --tape "$work/tape.txt" || exit 1
export ZTV_COM1=$pty

expect "serial and counters as JSON, the register found by its search" 0 '"serial": 24681357' '' -- \
  --port 1 --json serial counters
expect "the search found network number 7" 0 '"net": 7' '' -- --port 1 --json serial
expect "the same as text, by the device path" 0 'Заводской номер: 24681357' '' -- --port "$pty" --net 7 serial
expect "status names the model" 0 'Модель: ККМ ЗТВ-100К (код 2, прошивка 1001)' '' -- --port 1 --net 7 status
expect "a line printed" 0 'Напечатано: Проверка печати' '' -- --port 1 --net 7 print "Проверка печати"
expect "lock and unlock" 0 'Блокировка клавиатуры ККМ снята' '' -- --port 1 --net 7 lock unlock
expect "an empty journal slot fails with code 11" 1 '"code": 11' \
  'ztv-tech: slot 2000: (11) Покупки с таким номером в базе описателей товаров нет.' -- --port 1 --net 7 --json slot 2000
expect "the wrong network number finds no register" 1 '' 'ztv-tech: open: (2) Ошибка интерфейса с ККМ.' -- \
  --port 1 --net 3 serial
expect "a device that does not exist" 1 '' 'ztv-tech: open: (1) Ошибка инициализации порта.' -- \
  --port "$work/no-such-port" serial
expect "the pty keeps mark and space parity, as the emulator reads them" 0 'Порт подходит для ККМ.' '' -- --port 1 parity
expect "parity before the register's commands, as JSON" 0 '"suitable": true' '' -- --port 1 --net 7 --json serial parity
expect "parity on a device that does not exist" 1 '' 'ztv-tech: parity: (1) Ошибка инициализации порта.' -- \
  --port "$work/no-such-port" parity
expect "a wrong command line" 2 '' 'ztv-tech: unknown command: frobnicate' -- --port 1 frobnicate
expect "no progress line when standard error is no terminal" 0 '' '' -- --port 1 counters
if grep -q 'Поиск' "$work/err"; then echo "FAIL progress went to a file"; failed=$((failed + 1)); fi

stop_emulator  # it writes the tape when it stops
if grep -qx 'Проверка печати' "$work/tape.txt"; then echo "ok   the line is on the tape"; passed=$((passed + 1));
else echo "FAIL the line is not on the tape"; failed=$((failed + 1)); fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
