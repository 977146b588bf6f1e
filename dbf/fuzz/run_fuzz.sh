#!/bin/bash
# Builds every fuzz target of the project with the CMake preset linux-fuzz (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for the given number of seconds,
# starting from its seed corpus. The targets are those the build lists in fuzzers.txt
# (ztv_add_fuzzer in the CMake files). Exits non-zero on a finding; the input that caused it is
# left in build/fuzz.
#   dbf/fuzz/run_fuzz.sh SECONDS
set -euo pipefail
seconds=${1:?usage: run_fuzz.sh SECONDS}
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"

command -v clang++ >/dev/null || { echo "clang++ is missing: install the Debian packages clang and libclang-rt-14-dev" >&2; exit 1; }

cd "$root"
echo "--- building the fuzz targets (preset linux-fuzz)"
cmake --preset linux-fuzz >"$out/configure.log" 2>&1 || { cat "$out/configure.log" >&2; exit 1; }
cmake --build --preset linux-fuzz -j "$(nproc)"
list="$root/build/linux-fuzz/fuzzers.txt"
[ -s "$list" ] || { echo "the build lists no fuzz targets in $list" >&2; exit 1; }

# A small quarantine keeps the resident memory of long runs low; no single allocation may exceed
# 64 MB, which no input of at most 4 KB needs: a larger one is reported as a finding.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=32}"

status=0
while IFS=$'\t' read -r -u 3 target binary seeds; do
  corpus="$out/corpus_$target"
  mkdir -p "$corpus"
  [ -n "$seeds" ] && { cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true; }
  echo "--- running $target for $seconds s"
  log="$out/$target.log"
  set +e
  "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 -print_final_stats=1 \
    -artifact_prefix="$out/$target-" "$corpus" >"$log" 2>&1
  rc=$?
  set -e
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb|^#[0-9]+.*DONE" "$log" || true
  if [ $rc -ne 0 ]; then
    echo "FINDING in $target (exit $rc):" >&2
    grep -E "ERROR|SUMMARY|Test unit written" "$log" >&2 || tail -n 30 "$log" >&2
    status=1
  else
    echo "$target: no findings"
  fi
done 3<"$list"
exit $status
