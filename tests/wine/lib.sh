# Helpers of the scripts that run programs against ztv-emulator on a pseudo-terminal, natively
# or under Wine. Sourced (POSIX sh), not run. Every wait is bounded.

# check NAME COMMAND...: runs the command; says "ok   NAME" or "FAIL NAME" and counts it in
# `passed` or `failed`, which the caller sets to 0 first.
check() {
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

# find_wine: sets `wine` (the 64-bit loader) and `wineserver`.
find_wine() {
  wine=$(command -v wine64 || true)
  [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
  [ -z "$wine" ] && wine=$(command -v wine)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
}

# wine_russian_locale: LC_ALL=ru_RU.UTF-8 when the machine has it (the locale 1C users have).
wine_russian_locale() {
  if locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then export LC_ALL=ru_RU.UTF-8; fi
}

# stop_wine: ends the wine server of $WINEPREFIX and waits for it.
stop_wine() {
  timeout 30 "$wineserver" -k >/dev/null 2>&1
  timeout 30 "$wineserver" -w >/dev/null 2>&1
  true
}

# start_emulator PROGRAM OUTFILE [ARGS...]: starts ztv-emulator in the background and waits up to
# 5 s for the pty path on its first output line; sets `emulator_pid` and `pty`. Fails with a
# message when no path comes (the emulator is then stopped).
start_emulator() {
  _program=$1 _out=$2
  shift 2
  "$_program" "$@" >"$_out" 2>&1 &
  emulator_pid=$!
  _tries=0
  while [ ! -s "$_out" ] && [ $_tries -lt 50 ]; do
    sleep 0.1
    _tries=$((_tries + 1))
  done
  pty=$(head -n 1 "$_out")
  case "$pty" in
    /dev/*) return 0 ;;
  esac
  echo "the emulator printed no pty path: $pty"
  stop_emulator
  return 1
}

# stop_emulator: stops the emulator started last, by its process id, and reaps it.
stop_emulator() {
  if [ -n "${emulator_pid:-}" ]; then
    kill "$emulator_pid" 2>/dev/null
    wait "$emulator_pid" 2>/dev/null
  fi
  emulator_pid=
}

# keep_wineserver: the wine server of $WINEPREFIX stays up until stop_wine, so that a run of
# wine commands one after the other never meets a server that is just shutting down.
keep_wineserver() {
  "$wineserver" -p >/dev/null 2>&1
  true
}

# new_prefix WORK: a fresh, empty folder WORK whose sub-folder prefix is the throw-away
# WINEPREFIX of the run (the server of an earlier run there is stopped first), with the
# environment of every run: no debug output, no Mono or Gecko installer, the Russian locale.
new_prefix() {
  export WINEPREFIX="$1/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine_russian_locale
  [ -d "$WINEPREFIX" ] && stop_wine
  rm -rf "$1"
  mkdir -p "$1"
}

# map_com PORT DEVICE WORK: maps PORT (COM1, COM2, ...) of $WINEPREFIX to DEVICE (registry value
# HKLM\Software\Wine\Ports); the wine server reads the mapping when it starts, so it must be
# restarted (stop_wine) before the ports are used. The mapping is a precondition, not what is
# tested, and the first command in a fresh prefix has been seen to fail once in a while, so it
# gets three tries. The output of the last try is kept in WORK/reg.out.
map_com() {
  _mapped=
  for _attempt in 1 2 3; do
    if timeout 180 "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$1" /t REG_SZ /d "$2" /f >"$3/reg.out" 2>&1; then
      _mapped=yes
      break
    fi
    echo "reg add $1 failed, attempt $_attempt"
  done
  if [ -z "$_mapped" ]; then
    echo "could not map $1 to $2:"
    tail -n 20 "$3/reg.out"
    return 1
  fi
}

# map_com1 PTY WORK: maps COM1 to PTY and restarts the wine server.
map_com1() {
  map_com COM1 "$1" "$2" && stop_wine
}

# registered_prefix WORK DLL [FILES...]: a fresh Wine prefix as new_prefix makes it, with DLL and
# FILES copied into WORK and DLL registered there; the emulator and the wine server are stopped when the script ends. Fails
# with a message when the DLL cannot be registered.
registered_prefix() {
  _work=$1 _dll=$2
  shift 2
  find_wine
  new_prefix "$_work"
  cp "$_dll" "$@" "$_work/"
  trap 'stop_emulator; stop_wine' EXIT
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1
  timeout 120 "$wine" regsvr32 /s "$_work/$(basename "$_dll")" || { echo "regsvr32 failed"; return 1; }
}

# show_tape TAPE: the emulator's paper tape, indented.
show_tape() {
  echo "== the emulator's paper tape"
  sed 's/^/  | /' "$1"
}

# sale_receipt_first TAPE TABLES: whether the sale receipt, first on the tape, is the one the
# sample tables must give (TABLES/sale-receipt.tape); says so either way.
sale_receipt_first() {
  _expected="$2/sale-receipt.tape"
  if head -n "$(wc -l <"$_expected")" "$1" | diff -u "$_expected" -; then
    echo "ok   the sale receipt on the tape equals the expected receipt"
    return 0
  fi
  echo "FAIL: the sale receipt on the tape differs from the expected receipt"
  return 1
}

# trace_failures TRACE: what the trace (Windows-1251, shown as UTF-8) holds before each of its
# first failures at the register, the 12 lines before every "ERROR (" report.
trace_failures() {
  echo "== the trace before its first failures at the register"
  iconv -f CP1251 -t UTF-8 -c "$1" | tr -d '\r' | grep -a -n -B 12 'ERROR (' | head -n 80 | sed 's/^/  | /'
}

# show_dialogue WORK: the failures in the library's trace, the end of that trace and the end of
# the emulator's line log, so that a failed run shows which exchange went wrong.
show_dialogue() {
  for _trace in "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/*/pelarcom/TraceLog/*.log; do
    [ -f "$_trace" ] || continue
    trace_failures "$_trace"
    echo "== the end of the library's trace"
    tail -n 20 "$_trace" | iconv -f CP1251 -t UTF-8 -c | tr -d '\r' | sed 's/^/  | /'
  done
  echo "== the end of the emulator's line log"
  [ -f "$1/line.log" ] && tail -n 20 "$1/line.log" | sed 's/^/  | /'
  true
}

# link_lost [TRACE...]: whether the run just made lost the register's link: a trace (by default
# the library's in the prefix) holds the driver's error 2, "Ошибка интерфейса с ККМ.", which a
# clean run of these scenarios never traces; says so. The emulator keeps the register's own time
# limits, of 50 to 500 ms, in real time; when the whole machine stalls for longer (it has been
# seen to stall for half a second while a big program links beside the tests), the emulated
# register falls silent with everything else, which a real register does not. Such a run is made
# once more, afresh; a fault of the code's own shows again there.
link_lost() {
  [ $# -gt 0 ] || set -- "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/*/pelarcom/TraceLog/*.log
  for _trace in "$@"; do
    if [ -f "$_trace" ] && grep -aq 'ERROR (2) ' "$_trace"; then
      echo "== the run lost the register's link (error 2 in its trace): running it once more"
      return 0
    fi
  done
  return 1
}
