#!/bin/bash
# The main job: builds the library, then prints a sale receipt from the sample tables in
# examples/ (DOS code page, as 1C:Enterprise writes them) through the receipt-online object's
# own methods (TakePort, PrnCheck with a cash amount, the counters, FreePort) on the register
# emulator, and shows the paper tape and the trace lines of that receipt, and writes the tape as a
# picture (build/main/tape.png). Then the same receipt through COM: pelarcom.dll registered under
# Wine, COM1 mapped to ztv-emulator (its tape picture: build/main-wine/tape.png).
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

cmake --preset mingw-x64 >/dev/null
cmake --build --preset mingw-x64
echo
echo "=== The same receipt through COM: pelarcom.dll under Wine, COM1 on ztv-emulator"
bash tests/wine/receipt_under_wine.sh build/mingw-x64/com/pelarcom.dll build/mingw-x64/com/hostsim.exe \
  build/mingw-x64/emulator/native/ztv-emulator examples build/main-wine
