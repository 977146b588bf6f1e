#!/bin/bash
# Names the device of port n for the receipt-online component on Linux: writes PortDeviceN=DEVICE
# into section "Общие" of the current user's Pelarcom.ini (a Windows-1251 file), keeping every
# other line. The component reads it at the next TakePort.
#   bash native/set-port-device.sh N DEVICE        for example: 1 /dev/ttyUSB0
set -euo pipefail
if [ $# -ne 2 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ -z "$2" ]; then
  echo "usage: set-port-device.sh PORT_NUMBER DEVICE   (for example 1 /dev/ttyUSB0)" >&2
  exit 2
fi
case $2 in *$'\n'* | *$'\r'*) echo "set-port-device.sh: a device name has no line breaks" >&2; exit 2 ;; esac
folder=${XDG_CONFIG_HOME:-$HOME/.config}/Norvel/pelarcom
ini=$folder/Pelarcom.ini
mkdir -p "$folder"

current=
[ -f "$ini" ] && current=$(iconv -f CP1251 -t UTF-8 "$ini")
# Replace the key in the first "Общие" section, or add it at the end of that section, or add the
# section; key names compare without regard to case, as the component reads them.
printf '%s\n' "$current" | tr -d '\r' | KEY="PortDevice$1" VALUE="$2" awk '
  function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
  BEGIN { key = ENVIRON["KEY"]; value = ENVIRON["VALUE"] }
  NR == 1 && $0 == "" { next }
  {
    t = trim($0)
    if (t ~ /^\[/) {
      if (inside && !done) { print key "=" value; done = 1 }
      inside = !seen && t == "[Общие]"
      if (inside) seen = 1
      print; next
    }
    if (inside && !done && index($0, "=") > 0 && tolower(trim(substr($0, 1, index($0, "=") - 1))) == tolower(key)) {
      print key "=" value; done = 1; next
    }
    print
  }
  END { if (!done) { if (!inside) print "[Общие]"; print key "=" value } }
' | sed 's/$/\r/' | iconv -f UTF-8 -t CP1251 >"$ini.tmp"
mv "$ini.tmp" "$ini"
echo "$ini: PortDevice$1=$2"
