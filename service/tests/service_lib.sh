# Helpers of the scripts that run ztv-service on ztv-emulator's pseudo-terminal. Sourced (bash),
# not run. The caller sets `service` (the program) and `pty` (start_emulator of
# tests/wine/lib.sh sets it). Every wait is bounded.

passed=0 failed=0
# check NAME CONDITION...: runs the condition and says ok or FAIL with the name; counts both.
check() {
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

service_pid=
# start_service DATA [ARGS...]: the service on $pty with its data in DATA and its output in
# DATA.out, in the background, on a free-looking loopback port (`listen_port`); waits up to 60 s
# for its line (at start it first settles what a killed run left with the register, which may wait
# for a print). Fails with the service's output when the line does not come.
start_service() {
  local data=$1
  shift
  listen_port=$((20000 + RANDOM % 20000))
  # The last run's output says "listening" too, and the new process truncates the file only once
  # it is running: it goes first.
  rm -f "$data.out"
  "$service" --port "$pty" --data "$data" --listen "127.0.0.1:$listen_port" "$@" >"$data.out" 2>&1 &
  service_pid=$!
  for _ in $(seq 600); do
    grep -q 'listening' "$data.out" 2>/dev/null && return 0
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the service did not start: $(cat "$data.out")"
  return 1
}

# stop_service: stops the service started last, by its process id, and reaps it.
stop_service() {
  if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; fi
  service_pid=
}
