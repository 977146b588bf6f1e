# Helpers of the scripts that run programs against ztv-emulator on a pseudo-terminal, natively
# or under Wine. Sourced (POSIX sh), not run. Every wait is bounded.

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

# wine_fresh_prefix WORK: the 64-bit Wine of this machine (see find_wine) in the throw-away prefix
# WORK/prefix, WORK emptied first, in the Russian locale when the machine has it.
wine_fresh_prefix() {
  find_wine
  export WINEPREFIX="$1/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  wine_russian_locale
  [ -d "$WINEPREFIX" ] && stop_wine
  rm -rf "$1"
  mkdir -p "$1"
}

# wine_dll_on_emulator DLL WORK EMULATOR [ARGS...]: in the prefix of wine_fresh_prefix, registers
# DLL (copied into WORK), starts EMULATOR with ARGS (see start_emulator; its output in
# WORK/emulator.out) and maps COM1 to its pty. The caller stops both (stop_emulator, stop_wine).
wine_dll_on_emulator() {
  _dll=$1 _work=$2 _emulator=$3
  shift 3
  cp "$_dll" "$_work/"
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1
  if ! timeout 120 "$wine" regsvr32 /s "$_work/$(basename "$_dll")"; then
    echo "regsvr32 failed"
    return 1
  fi
  start_emulator "$_emulator" "$_work/emulator.out" "$@" || return 1
  map_com1 "$pty" "$_work"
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

# map_com1 PTY WORK: maps COM1 of $WINEPREFIX to PTY (registry value HKLM\Software\Wine\Ports,
# then a restart of the wine server, which reads the mapping when it starts). The mapping is a
# precondition, not what is tested, and the first command in a fresh prefix has been seen to
# fail once in a while, so it gets three tries. The output of the last try is kept in WORK/reg.out.
map_com1() {
  _mapped=
  for _attempt in 1 2 3; do
    if timeout 180 "$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$1" /f >"$2/reg.out" 2>&1; then
      _mapped=yes
      break
    fi
    echo "reg add failed, attempt $_attempt"
  done
  if [ -z "$_mapped" ]; then
    echo "could not map COM1 to $1:"
    tail -n 20 "$2/reg.out"
    return 1
  fi
  stop_wine
}
