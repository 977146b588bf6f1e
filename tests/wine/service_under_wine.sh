#!/bin/bash
# ztv-service.exe under Wine with COM1 on the pseudo-terminal of ztv-emulator: once as a console
# program (a bad option refused, also while the manager starts another service; a receipt, then
# Ctrl+C), then as a Windows service: installed, started with net start,
# a receipt over HTTP, stopped with net stop while a receipt is on its way (the receipt is
# finished and answered), uninstalled, and gone from the service control manager. The tape must
# hold each receipt once.
#   service_under_wine.sh ZTV_SERVICE_EXE EMULATOR WORK
set -u
exe=$(realpath "$1") emulator=$(realpath "$2") work=$(realpath -m "$3")
. "$(dirname "$0")/lib.sh"
find_wine
new_prefix "$work"
console_pid= curl_pid=
passed=0 failed=0
trap 'stop_console; [ -n "$curl_pid" ] && kill "$curl_pid" 2>/dev/null; timeout 60 "$wine" net stop ztv-service >/dev/null 2>&1; stop_emulator; stop_wine' EXIT
stop_console() {
  if [ -n "$console_pid" ]; then kill "$console_pid" 2>/dev/null; wait "$console_pid" 2>/dev/null; fi
  console_pid=
}
# run NAME COMMAND...: the command's output (CR dropped) in $work/NAME.out, its status in $rc.
run() {
  local name=$1
  shift
  timeout 120 "$@" >"$work/$name.out" 2>&1
  rc=$?
  tr -d '\r' <"$work/$name.out" >"$work/$name.txt"
}
says() { grep -qF -- "$2" "$work/$1.txt"; }
# answering PORT: whether anything answers HTTP on the loopback port, waiting up to 60 s.
answering() {
  for _ in $(seq 300); do
    [ "$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 "http://127.0.0.1:$1/v1/register")" != 000 ] && return 0
    sleep 0.2
  done
  return 1
}
# post PORT TOKEN-FILE KEY NAME OUT: a sale of one line named NAME; body to OUT, status on stdout.
post() {
  curl -s -o "$5" -w '%{http_code}' --max-time 300 -X POST \
    -H "Authorization: Bearer $(tr -d '\r\n' <"$2")" -H "Idempotency-Key: $3" -H 'Content-Type: application/json' \
    --data "{\"kind\":\"sale\",\"lines\":[{\"name\":\"$4\",\"price\":12.34,\"quantity\":1,\"department\":1}]}" \
    "http://127.0.0.1:$1/v1/receipts"
}
# sc_state [SERVICE]: the state the service control manager gives the service (ztv-service).
# A query that prints no state at all (the Wine command itself failed, as a wine command in a
# busy prefix does once in a while) is made again, three times at most.
sc_state() {
  local _try _state
  for _try in 1 2 3; do
    run sc-query "$wine" sc query "${1:-ztv-service}"
    _state=$(sed -n 's/.*STATE *: *[0-9]* *\([A-Z_]*\).*/\1/p' "$work/sc-query.txt")
    [ -n "$_state" ] && break
  done
  echo "$_state"
}
# check_state WHAT STATE: checks that the service's state, queried once, is STATE.
check_state() {
  local _state
  _state=$(sc_state)
  check "$1: $_state" test "$_state" = "$2"
}

timeout 300 "$wine" wineboot -i >/dev/null 2>&1
start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" \
  --log "$work/line.log" || exit 1
map_com1 "$pty" "$work" || exit 1
keep_wineserver
cp "$exe" "$work/ztv-service.exe"
drive_c=$WINEPREFIX/drive_c
echo "== under Wine (LC_ALL=${LC_ALL:-unset}), COM1 = $pty"

# A port that is no COM port is refused before anything is made.
run badport "$wine" "$work/ztv-service.exe" --port /dev/ttyS0 --data 'C:\bad'
check "a port name that is no COMn is refused (status $rc): $(head -n 1 "$work/badport.txt")" \
  test "$rc" -eq 2 -a ! -e "$drive_c/bad" -a "$(head -n 1 "$work/badport.txt")" = \
  "ztv-service: --port takes the register's port as COMn (COM1 ... COM255): /dev/ttyS0"

# The same, while the manager waits for the process of another service to connect (Wine's
# manager does so at the start of a session too): the console program must not take that
# service's start for its own.
run waiting-create "$wine" sc create ztv-waiting binPath= 'C:\windows\system32\cmd.exe /c ping -n 30 127.0.0.1'
waiting_pid= pending=
for _ in $(seq 10); do
  timeout 120 "$wine" sc start ztv-waiting >/dev/null 2>&1 &
  waiting_pid=$!
  for _ in $(seq 20); do
    [ "$(sc_state ztv-waiting)" = START_PENDING ] && pending=yes && break 2
    sleep 0.2
  done
  wait "$waiting_pid"  # refused at once while the manager starts the session's own services
done
if [ -n "$pending" ]; then
  run badport-pending "$wine" "$work/ztv-service.exe" --port /dev/ttyS0 --data 'C:\bad'
  check "... and so while another service starts (status $rc): $(head -n 1 "$work/badport-pending.txt")" \
    test "$rc" -eq 2 -a "$(head -n 1 "$work/badport-pending.txt")" = \
    "ztv-service: --port takes the register's port as COMn (COM1 ... COM255): /dev/ttyS0"
else
  check "the other service's start is pending: $(sc_state ztv-waiting)" false
fi
wait "$waiting_pid"
run waiting-delete "$wine" sc delete ztv-waiting

# As a console program.
port1=$((20000 + RANDOM % 20000))
"$wine" "$work/ztv-service.exe" --port COM1 --listen "127.0.0.1:$port1" --data 'C:\console' >"$work/console.out" 2>&1 &
console_pid=$!
if answering "$port1"; then
  code=$(post "$port1" "$drive_c/console/token" console-1 "КОНСОЛЬ" "$work/console-answer")
  check "the console program prints a receipt (http $code): $(cat "$work/console-answer")" \
    grep -q '"status":"printed"' "$work/console-answer"
  # Wine turns SIGINT into the console's Ctrl+C: the program stops serving and ends by itself.
  kill -INT "$console_pid"
  for _ in $(seq 150); do
    kill -0 "$console_pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$console_pid" 2>/dev/null; then
    check "Ctrl+C ends the console program" false
  else
    wait "$console_pid"
    status=$?
    console_pid=
    check "Ctrl+C ends the console program, status $status" test "$status" -eq 0
  fi
else
  check "the console program answers on port $port1: $(tr -d '\r' <"$work/console.out")" false
fi
stop_console

# As a service.
port2=$((20000 + RANDOM % 20000))
[ "$port2" = "$port1" ] && port2=$((port1 + 1))
run install "$wine" "$work/ztv-service.exe" install --port COM1 --listen "127.0.0.1:$port2" --data 'C:\service data'
check "install succeeds (status $rc)" test "$rc" -eq 0
check "install names the service and its command line" \
  says install 'ztv-service: служба ztv-service установлена, командная строка: '
check "the command line carries the options, the folder quoted" \
  says install "--port COM1 --listen 127.0.0.1:$port2 --data \"C:\\service data\""
run install-no-port "$wine" "$work/ztv-service.exe" install --listen 127.0.0.1:8765
check "install without a COM port is refused (status $rc): $(cat "$work/install-no-port.txt")" \
  test "$rc" -eq 2 -a "$(cat "$work/install-no-port.txt")" = "ztv-service: укажите порт ККМ: install --port COMn (COM1 ... COM255)"
run install-again "$wine" "$work/ztv-service.exe" install --port COM1
check "a second install is refused (status $rc): $(cat "$work/install-again.txt")" \
  test "$rc" -eq 1 -a "$(cat "$work/install-again.txt")" = \
  "ztv-service: служба ztv-service уже установлена; чтобы установить её с другими параметрами, сначала выполните ztv-service uninstall"
check_state "installed and not started" STOPPED

run net-start "$wine" net start ztv-service
check "net start succeeds (status $rc)" test "$rc" -eq 0
check_state "the service runs" RUNNING
if answering "$port2"; then
  code=$(post "$port2" "$drive_c/service data/token" service-1 "СЛУЖБА" "$work/service-answer")
  check "the service prints a receipt (http $code): $(cat "$work/service-answer")" \
    grep -q '"status":"printed"' "$work/service-answer"
  # The stop comes while the next receipt is on its way to the register.
  lines=$(wc -l <"$work/line.log")
  post "$port2" "$drive_c/service data/token" service-2 "ОСТАНОВКА" "$work/stop-answer" >"$work/stop-code" &
  curl_pid=$!
  for _ in $(seq 100); do
    [ "$(wc -l <"$work/line.log")" -gt "$lines" ] && break
    sleep 0.1
  done
  check "the receipt is on its way when the stop comes" kill -0 "$curl_pid"
  run net-stop "$wine" net stop ztv-service
  check "net stop succeeds (status $rc)" test "$rc" -eq 0
  wait "$curl_pid"
  curl_pid=
  check "the receipt in progress is finished and answered (http $(cat "$work/stop-code")): $(cat "$work/stop-answer")" \
    grep -q '"status":"printed"' "$work/stop-answer"
  check_state "the service has stopped" STOPPED
  check "nothing answers on port $port2 any more" \
    test "$(curl -s -o /dev/null -w '%{http_code}' --max-time 5 "http://127.0.0.1:$port2/v1/register")" = 000
else
  check "the service answers on port $port2" false
fi

run uninstall "$wine" "$work/ztv-service.exe" uninstall
check "uninstall succeeds (status $rc): $(cat "$work/uninstall.txt")" \
  test "$rc" -eq 0 -a "$(cat "$work/uninstall.txt")" = "ztv-service: служба ztv-service удалена"
run sc-gone "$wine" sc query ztv-service
check "the service control manager knows the service no more (sc status $rc)" \
  test "$rc" -ne 0 -a -z "$(grep SERVICE_NAME "$work/sc-gone.txt")"
run uninstall-again "$wine" "$work/ztv-service.exe" uninstall
check "a second uninstall says there is none (status $rc): $(cat "$work/uninstall-again.txt")" \
  test "$rc" -eq 1 -a "$(cat "$work/uninstall-again.txt")" = "ztv-service: служба ztv-service не установлена"

stop_emulator  # it writes the tape when it stops
show_tape "$work/tape.txt"
for name in КОНСОЛЬ СЛУЖБА ОСТАНОВКА; do
  n=$(grep -cx "$name" "$work/tape.txt")
  check "$name on the tape exactly once (found $n)" test "$n" -eq 1
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
