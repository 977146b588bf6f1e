#!/bin/bash
# Registration of pelarcom.dll in a throw-away Wine prefix: regsvr32 and regsvr32 /u for the
# machine, regsvr32 /n /i:user and its /u for the current user (DllInstall), the keys each leaves,
# creation by ProgID with the version of the registered file traced, DllCanUnloadNow's counting,
# and DllRegisterServer / DllUnregisterServer called in-process.
#   registration_under_wine.sh PELARCOM_DLL PAGEVIEWER_EXE WORK_FOLDER
set -u
dll=$(realpath "$1") viewer=$(realpath "$2") work=$(realpath -m "$3")

. "$(dirname "$0")/../../tests/wine/lib.sh"
find_wine
new_prefix "$work"
cp "$dll" "$viewer" "$work/"
trap stop_wine EXIT
timeout 300 "$wine" wineboot -i >/dev/null 2>&1
keep_wineserver

dll_here="$work/$(basename "$dll")"
dll_win=$(timeout 60 "$wine" winepath -w "$dll_here" 2>/dev/null | tr -d '\r')
status=0
# A step that must succeed, with its output.
step() {
  echo "== $*"
  timeout 120 "$wine" "$@" 2>&1 | tr -d '\r'
  local rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || { echo "FAIL status $rc: $*"; status=1; }
}
view() { step "$work/$(basename "$viewer")" "$@"; }

step regsvr32 /s "$dll_here"
view registered machine "$dll_win"
view create "$dll_win"
step regsvr32 /u /s "$dll_here"
view registered none "$dll_win"

step regsvr32 /s /n /i:user "$dll_here"
view registered user "$dll_win"
view create "$dll_win"
step regsvr32 /u /s /n /i:user "$dll_here"
view registered none "$dll_win"

view registry "$dll_win"

[ "$status" -eq 0 ] && echo "registration under Wine: every step passed" || echo "registration under Wine: a step failed"
exit "$status"
