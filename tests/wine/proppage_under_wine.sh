#!/bin/bash
# The settings page under Wine on a virtual X display, in the Russian locale. pelarcom.dll is
# registered in a throw-away prefix; COM1 is mapped to ztv-emulator playing a model-2 register,
# COM2 to one of model code 7, COM3 to a register that never answers, COM12 (where USB adapters
# usually are) to a model-2 register at network number 3. The page viewer activates
# the page in a window of its own, drives its controls and answers its message boxes; whenever it
# asks for a screenshot, this script takes one of the X display (ImageMagick's import) and keeps
# it as PNG in WORK. Then the page is shown once in the system's property frame.
#   proppage_under_wine.sh DLL PAGEVIEWER EMULATOR WORK      (under xvfb-run: needs DISPLAY)
set -u
dll=$(realpath "$1") viewer=$(realpath "$2") emulator=$(realpath "$3") work=$(realpath -m "$4")

[ -n "${DISPLAY:-}" ] || { echo "no X display: run this under xvfb-run"; exit 1; }
. "$(dirname "$0")/lib.sh"
find_wine
new_prefix "$work"
mkdir -p "$work/shots"
cp "$dll" "$viewer" "$work/"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  stop_wine
}
trap cleanup EXIT

timeout 300 "$wine" wineboot -i >/dev/null 2>&1
timeout 120 "$wine" regsvr32 /s "$work/$(basename "$dll")" || { echo "regsvr32 failed"; exit 1; }

# Four registers, each on its own pseudo-terminal mapped to its port.
declare -A pty_of=()
for port in 1 2 3 12; do
  case $port in
    1) options=(--net 0 --model 100K-1001) ;;
    2) options=(--net 0 --model 100) ;;
    3) options=(--net 0 --silent) ;;
    12) options=(--net 3 --model 100K-1001) ;;
  esac
  start_emulator "$emulator" "$work/emulator$port.out" "${options[@]}" --log "$work/line$port.log" || exit 1
  pids+=("$emulator_pid")
  emulator_pid=  # stopped with the others at the end
  pty_of[$port]=$pty
  map_com "COM$port" "$pty" "$work" || exit 1
done
stop_wine  # the wine server reads the port mapping when it starts
keep_wineserver

# Screenshots on request: NAME.request holds the window's place as WxH+X+Y.
(
  while :; do
    for request in "$work"/shots/*.request; do
      [ -e "$request" ] || continue
      name=$(basename "$request" .request)
      import -window root -crop "$(head -n 1 "$request")" +repage "$work/$name.png" 2>"$work/shots/$name.err"
      rm -f "$request"
      touch "$work/shots/$name.done"
    done
    sleep 0.2
  done
) &
pids+=($!)

shots_win=$(timeout 60 "$wine" winepath -w "$work/shots" 2>/dev/null | tr -d '\r')
# (not com1.log: Windows takes a name like that for the device COM1 itself)
log_win=$(timeout 60 "$wine" winepath -w "$work/line1.log" 2>/dev/null | tr -d '\r')
status=0
echo "== the settings page under Wine (LC_ALL=${LC_ALL:-unset}), COM1 ${pty_of[1]}, COM2 ${pty_of[2]}, COM3 ${pty_of[3]}, COM12 ${pty_of[12]}"
timeout 300 "$wine" "$work/$(basename "$viewer")" page "$shots_win" "$log_win" 2>&1 | tr -d '\r'
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
echo "== the page in the system's property frame"
timeout 120 "$wine" "$work/$(basename "$viewer")" frame "$shots_win" 2>&1 | tr -d '\r'
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1

# The register on COM12 was found at its number 3 (the driver's search keeps the highest answer).
if grep -q 'heard 03 mark -> 03' "$work/line12.log"; then echo "ok   COM12: the register there heard its address";
else echo "FAIL COM12: the register there heard nothing"; status=1; fi
for shot in "$work"/*.png; do
  [ -e "$shot" ] || { echo "FAIL no screenshot was kept"; status=1; break; }
  echo "screenshot $shot: $(identify -format '%wx%h' "$shot" 2>/dev/null)"
done
[ "$status" -eq 0 ] && echo "settings page under Wine: every check passed" || echo "settings page under Wine: a check failed"
exit "$status"
