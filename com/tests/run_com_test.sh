#!/bin/bash
# Registers pelarcom.dll in a throw-away Wine prefix and runs the host simulator's checks through
# COM, in the Russian locale 1C users have and again in the C locale.
#   run_com_test.sh PELARCOM_DLL HOSTSIM_EXE WORK_FOLDER [MODE]
set -euo pipefail
dll=$(realpath "$1")
hostsim=$(realpath "$2")
work=$(realpath -m "$3")
mode=${4:-selftest}

wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine)

export WINEDEBUG=-all
export WINEPREFIX="$work/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
stop_wine() {
  if [ -d "$WINEPREFIX" ]; then
    timeout 60 "$wineserver" -k >/dev/null 2>&1 || true
    timeout 60 "$wineserver" -w >/dev/null 2>&1 || true
  fi
}
stop_wine
rm -rf "$work"
mkdir -p "$work"
cp "$dll" "$hostsim" "$work/"

locales=(C)
if locale -a 2>/dev/null | grep -qi '^ru_RU\.utf8$'; then locales=(ru_RU.UTF-8 C); fi
[ -n "${LOCALES:-}" ] && read -r -a locales <<< "$LOCALES"

status=0
for loc in "${locales[@]}"; do
  export LC_ALL=$loc
  stop_wine
  rm -rf "$WINEPREFIX"
  timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || true
  timeout 120 "$wine" regsvr32 /s "$work/$(basename "$dll")"
  echo "== $mode under Wine, LC_ALL=$loc"
  if ! timeout 120 "$wine" "$work/$(basename "$hostsim")" "$mode"; then status=1; fi
  stop_wine
done
exit $status
