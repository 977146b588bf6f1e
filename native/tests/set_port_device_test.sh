#!/bin/bash
# set-port-device.sh edits the user's Pelarcom.ini as the component reads it: the key replaced in
# the first "Общие" section whatever its case, added at the end of that section, or the section
# added; other sections and keys kept; the file stays Windows-1251 with CRLF lines.
#   set_port_device_test.sh WORK
set -u
script=$(cd "$(dirname "$0")/.." && pwd)/set-port-device.sh
work=$(realpath -m "$1")
status=0
check() {  # NAME EXPECTED_UTF8_LINES...
  local name=$1; shift
  local got expected
  got=$(iconv -f CP1251 -t UTF-8 "$work/Norvel/pelarcom/Pelarcom.ini" | od -c)
  expected=$(printf '%s\r\n' "$@" | od -c)
  if [ "$got" = "$expected" ]; then echo "ok   $name"; else
    echo "FAIL $name:"; iconv -f CP1251 -t UTF-8 "$work/Norvel/pelarcom/Pelarcom.ini"; status=1; fi
}
run() { XDG_CONFIG_HOME=$work bash "$script" "$@" >/dev/null; }

rm -rf "$work" && mkdir -p "$work"
run 3 /dev/ttyS4
check "a new file gets the section" '[Общие]' 'PortDevice3=/dev/ttyS4'

printf '[Other]\r\nPortDevice1=x\r\n[Общие]\r\nPortNumber=COM1\r\nportdevice1 = /dev/old\r\nNetNum=0\r\n[Third]\r\nA=1\r\n' |
  iconv -f UTF-8 -t CP1251 >"$work/Norvel/pelarcom/Pelarcom.ini"
run 1 /dev/ttyUSB0
run 2 /dev/ttyACM0
check "replaced in place, added at the end of the section" '[Other]' 'PortDevice1=x' '[Общие]' 'PortNumber=COM1' \
  'PortDevice1=/dev/ttyUSB0' 'NetNum=0' 'PortDevice2=/dev/ttyACM0' '[Third]' 'A=1'

if run x /dev/ttyUSB0 || run 1 "$(printf '/dev/a\nTrace=0')"; then echo "FAIL bad arguments accepted"; status=1
else echo "ok   a port that is no number and a device with a line break are refused"; fi
rm -rf "$work"
exit $status
