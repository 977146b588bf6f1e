#!/bin/bash
# The main job: builds the library, then prints a sale receipt from the sample tables in
# examples/ (DOS code page, as 1C:Enterprise writes them) through the receipt-online object's
# own methods (TakePort, PrnCheck with a cash amount, the counters, FreePort) on the register
# emulator, and shows the paper tape and the trace lines of that receipt, and writes the tape as a
# picture (build/main/tape.png). Then the same receipt through the Native API: libpelarcom.so
# loaded natively by a host that calls it as 1C:Enterprise on Linux does, port 1 named in its
# settings file as ztv-emulator's pseudo-terminal. Then through COM: pelarcom.dll registered under
# Wine, COM1 mapped to ztv-emulator (its tape picture: build/main-wine/tape.png). Each prints the
# same tape.
#
#   bash scripts/main.sh                          the emulator
#   bash scripts/main.sh --port /dev/ttyUSB0      a real register on a serial port (add --net N)
#
# Any other options go to ztv-receipt (--cash SUM, --discount N, --credit, --return, --empty).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset linux >/dev/null
cmake --build --preset linux --target ztv-receipt ztv-emulator

echo
echo "=== A sale receipt from examples/ through the receipt-online object"
mkdir -p build/main
build/linux/tools/ztv-receipt --tables examples --png build/main/tape.png "$@"

for a in "$@"; do [ "$a" = --port ] && exit 0; done

cmake --build --preset linux --target pelarcom_zip pelarcom-native-host
echo
echo "=== The same receipt through the Native API: libpelarcom.so, port 1 on ztv-emulator"
bash native/tests/receipt_on_pty.sh build/linux/native/libpelarcom.so build/linux/native/tests/pelarcom-native-host \
  build/linux/emulator/ztv-emulator examples build/main-native "$(cat build/linux/version.txt)"

cmake --preset mingw-x64 >/dev/null
cmake --build --preset mingw-x64
echo
echo "=== The same receipt through COM: pelarcom.dll under Wine, COM1 on ztv-emulator"
bash tests/wine/receipt_under_wine.sh build/mingw-x64/com/pelarcom.dll build/mingw-x64/com/hostsim.exe \
  build/linux/emulator/ztv-emulator examples build/main-wine
