#!/bin/bash
# The main job: builds the Windows library and shows the receipt-online object as 1C:Enterprise
# sees it through COM under Wine: its properties and methods in English and Russian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake --preset mingw-x64 >/dev/null
cmake --build --preset mingw-x64

out=build/mingw-x64/hosting/com
LOCALES=ru_RU.UTF-8 bash hosting/com/tests/run_com_test.sh "$out/pelarcom.dll" "$out/hostsim.exe" build/main-wine list
