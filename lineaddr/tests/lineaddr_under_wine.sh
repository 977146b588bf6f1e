#!/bin/bash
# lineaddr.exe under Wine on a virtual display (run inside xvfb-run), in the Russian locale,
# against ztv-emulator on a pseudo-terminal mapped to COM1 and to COM12. The window driver clicks the
# program's buttons and answers its message boxes; screenshots of the window and of the port
# dialog are kept as PNG in WORK.
#   lineaddr_under_wine.sh LINEADDR_EXE DRIVER_EXE HOOK_DLL EMULATOR WORK
set -u
exe=$(realpath "$1") driver=$(realpath "$2") hook=$(realpath "$3") emulator=$(realpath "$4") work=$(realpath -m "$5")
. "$(dirname "$0")/../../tests/wine/lib.sh"
find_wine
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_russian_locale
[ -n "${DISPLAY:-}" ] || { echo "no X display: run under xvfb-run"; exit 1; }

[ -d "$WINEPREFIX" ] && stop_wine
rm -rf "$work"
mkdir -p "$work"
cp "$exe" "$driver" "$hook" "$work/"
# Wine's own fonts (Debian fonts-wine: Tahoma, Marlett for the caption buttons) are found through
# fontconfig, which does not look in their folder by itself.
mkdir -p "$work/fontcache"
cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>/usr/share/wine/fonts</dir>
  <cachedir>$work/fontcache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$work/fonts.conf"
cleanup() {
  stop_emulator
  stop_wine
}
trap cleanup EXIT
passed=0 failed=0

# drive NAME STEP...: runs the window driver against a fresh lineaddr.exe and takes the
# screenshots it asks for; its ok/FAIL lines count.
drive() {
  local name=$1
  shift
  echo "== $name"
  timeout 300 "$wine" "$work/$(basename "$driver")" "Z:$work/$(basename "$exe")" "Z:$work/$(basename "$hook")" \
    "Z:$work" "$@" >"$work/$name.out" 2>&1 &
  local pid=$!
  # Screenshots the driver asks for, while it runs (bounded by its own time-out).
  while kill -0 "$pid" 2>/dev/null; do
    for request in "$work"/*.request; do
      [ -e "$request" ] || continue
      local shot=${request%.request}
      import -window root "$shot.png" 2>>"$work/import.err"
      touch "$shot.done"
      rm -f "$request"
      echo "     screenshot $shot.png"
    done
    sleep 0.2
  done
  wait "$pid"
  local status=$?
  tr -d '\r' <"$work/$name.out" | grep -E '^(ok|FAIL) ' | sed 's/^/  /'
  passed=$((passed + $(tr -d '\r' <"$work/$name.out" | grep -c '^ok ')))
  failed=$((failed + $(tr -d '\r' <"$work/$name.out" | grep -c '^FAIL ')))
  if [ "$status" -ne 0 ] && ! grep -q '^FAIL ' "$work/$name.out"; then
    echo "  FAIL the driver ended with status $status:"
    tail -n 5 "$work/$name.out"
    failed=$((failed + 1))
  fi
}

# heard NAME LOG PATTERN [absent]: what the emulator heard on its line.
heard() {
  if grep -q "$3" "$2"; then found=yes; else found=no; fi
  if { [ "${4:-}" = absent ] && [ $found = no ]; } || { [ "${4:-}" != absent ] && [ $found = yes ]; }; then
    echo "  ok   $1"
    passed=$((passed + 1))
  else
    echo "  FAIL $1"
    failed=$((failed + 1))
  fi
}

timeout 300 "$wine" wineboot -i >/dev/null 2>&1
# No window manager runs on the virtual display: Wine draws the captions and borders itself.
timeout 120 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
eeprom=$work/eeprom.bin
start_emulator "$emulator" "$work/emulator1.out" --net 5 --eeprom "$eeprom" --log "$work/line1.log" || exit 1
# The same register is COM12 too, where USB adapters usually are (Windows opens COM10 and above
# only as \\.\COMn); COM99, the last the dialog offers, is mapped to nothing. (Wine opens a port
# mapped to a path that does not exist, so that is no way to make a port that cannot be opened.)
map_com COM12 "$pty" "$work" || exit 1
map_com1 "$pty" "$work" || exit 1

drive "read-and-write" \
  "caption=Сетевой номер ККМ ЗТВ-100K" "title=Сетевой номер ККМ ЗТВ-200Ф" "net=1" "status=" \
  connect com=1 shot=port-dialog close \
  read nobox net=5 "status=Чтение завершено" shot=main-window \
  set=3 write "box=Запись завершена. Необходимо перестартовать ККМ." "status=Запись завершена" \
  set=9 read nobox net=3 \
  connect com=12 close set=9 read nobox net=3 "status=Чтение завершено" shot=main-window-com12 \
  set=4 write "box=Запись завершена. Необходимо перестартовать ККМ." \
  connect com=99 close read "box=Выбранный COM-порт недоступен" net=4 \
  exit
heard "the station byte 05 with mark parity" "$work/line1.log" 'heard 05 mark -> 05'
heard "the read frame 04 16 33 01 01 B0 with space parity" "$work/line1.log" 'heard B0 space -> B0 01 05 F9'
heard "the write frame 05 17 33 01 01 03 AB with space parity" "$work/line1.log" 'heard AB space -> AB$'
heard "the write frame 05 17 34 01 01 FC B1 with space parity" "$work/line1.log" 'heard B1 space -> B1$'
heard "through COM12: the write frame 05 17 33 01 01 04 AA" "$work/line1.log" 'heard AA space -> AA$'
heard "before the restart nobody answers to 3 or 4" "$work/line1.log" 'heard 0[34] mark -> 0[34]' absent
stop_emulator

# The register restarts: a new emulator process on the same EEPROM, on a new pty.
start_emulator "$emulator" "$work/emulator2.out" --net 5 --eeprom "$eeprom" --log "$work/line2.log" || exit 1
map_com1 "$pty" "$work" || exit 1
drive "read-after-restart" read nobox net=4 "status=Чтение завершено" exit
heard "after the restart the register answers to 4" "$work/line2.log" 'heard 04 mark -> 04'
stop_emulator

# A register that does not answer: the box, and the spin box keeps what it showed.
start_emulator "$emulator" "$work/emulator3.out" --silent || exit 1
map_com1 "$pty" "$work" || exit 1
drive "silent-register" set=7 read "box=Нет связи с ККМ" net=7 "status=" exit
stop_emulator

for shot in main-window port-dialog main-window-com12; do
  if [ -s "$work/$shot.png" ]; then echo "  ok   screenshot $work/$shot.png"; passed=$((passed + 1));
  else echo "  FAIL no screenshot $shot.png"; cat "$work/import.err" 2>/dev/null; failed=$((failed + 1)); fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
