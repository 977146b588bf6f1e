#!/bin/bash
# Every test: native (plain and with sanitizers), the Windows builds (x64 under Wine, x86 built
# and its exports checked), and the bounded fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
for preset in linux linux-asan mingw-x64 mingw-x86; do
  echo "=== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

if [ -x dbf/fuzz/run_fuzz.sh ] || [ -f dbf/fuzz/run_fuzz.sh ]; then
  echo "=== fuzz"
  bash dbf/fuzz/run_fuzz.sh "${FUZZ_SECONDS:-60}"
fi
