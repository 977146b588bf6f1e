# Sourced by the scripts that drive the x64 build through COM under Wine with COM1 on the pty of
# ztv-emulator (tests/wine/receipt_under_wine.sh, tools/bench/com_receipt_bench.sh), with $work
# naming a throw-away folder and $emulator the machine's own ztv-emulator. Sets $wine and
# $wineserver, and a fresh prefix in $work/prefix with the locale 1C users have when the machine
# knows it; $work is emptied.

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then export LC_ALL=ru_RU.UTF-8; fi

stop_wine() { timeout 30 "$wineserver" -k >/dev/null 2>&1; timeout 30 "$wineserver" -w >/dev/null 2>&1; true; }
[ -d "$WINEPREFIX" ] && stop_wine
rm -rf "$work"
mkdir -p "$work"

# start_com1_register DLL LOG: sets the prefix up, registers a copy of DLL in it, starts the
# emulator (register 0, tape in $work/tape.txt, line log LOG) and maps COM1 to its pty. Sets
# $emulator_pid and $pty; the caller stops the emulator. Fails with a message on stdout.
start_com1_register() {
  cp "$1" "$work/"
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1
  timeout 120 "$wine" regsvr32 /s "$work/$(basename "$1")" || { echo "regsvr32 failed"; return 1; }

  "$emulator" --net 0 --tape "$work/tape.txt" --log "$2" >"$work/emulator.out" 2>&1 &
  emulator_pid=$!
  for _ in $(seq 50); do [ -s "$work/emulator.out" ] && break; sleep 0.1; done
  pty=$(head -n 1 "$work/emulator.out")
  case "$pty" in /dev/*) ;; *) echo "the emulator printed no pty path: $pty"; return 1 ;; esac

  # The mapping is a precondition, not what is tested; a fresh prefix has been seen to fail it
  # once in a while, so it gets three tries.
  local mapped= attempt
  for attempt in 1 2 3; do
    if timeout 120 "$wine" reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$pty" /f >"$work/reg.out" 2>&1; then
      mapped=yes
      break
    fi
    echo "reg add failed, attempt $attempt"
  done
  [ -n "$mapped" ] || { echo "could not map COM1 to $pty:"; tail -n 20 "$work/reg.out"; return 1; }
  stop_wine  # the wine server reads the port mapping when it starts
}
