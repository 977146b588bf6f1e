#!/bin/bash
# Builds every fuzz target of the project with the CMake preset linux-fuzz (clang, libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for the given number of seconds,
# starting from its seed corpus. The targets are those the build lists in fuzzers.txt
# (ztv_add_fuzzer in the CMake files). Only the fuzz targets are built, not the rest of the tree.
# The targets run side by side, one per processor (FUZZ_JOBS overrides): each still has its own
# processor for the whole of its time. Exits non-zero on a finding; the input that caused it is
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
cmake --build --preset linux-fuzz -j "$(nproc)" --target ztv_fuzzers
list="$root/build/linux-fuzz/fuzzers.txt"
[ -s "$list" ] || { echo "the build lists no fuzz targets in $list" >&2; exit 1; }

# A small quarantine keeps the resident memory of long runs low; no single allocation may exceed
# 64 MB, which no input of at most 4 KB needs: a larger one is reported as a finding.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=32}"

jobs=${FUZZ_JOBS:-$(nproc)}

# One target: its run, then its figures and verdict, printed together once it has ended.
run_one() {
  local target=$1 binary=$2 seeds=$3
  local corpus="$out/corpus_$target" log="$out/$target.log" rc
  mkdir -p "$corpus"
  [ -n "$seeds" ] && { cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true; }
  set +e
  "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=64 -print_final_stats=1 \
    -artifact_prefix="$out/$target-" "$corpus" >"$log" 2>&1
  rc=$?
  set -e
  {
    echo "--- $target ran for $seconds s"
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb|^#[0-9]+.*DONE" "$log" || true
    if [ $rc -ne 0 ]; then
      echo "FINDING in $target (exit $rc):"
      grep -E "ERROR|SUMMARY|Test unit written" "$log" || tail -n 30 "$log"
    else
      echo "$target: no findings"
    fi
  } >"$log.summary"
  return $rc
}

echo "--- running $(wc -l <"$list") targets for $seconds s each, $jobs at a time"
declare -A running=()
status=0
# Waits for whichever running target ends first and prints its summary.
collect_one() {
  local done_pid rc=0
  wait -n -p done_pid "${!running[@]}" || rc=$?
  local target=${running[$done_pid]}
  unset "running[$done_pid]"
  if [ -s "$out/$target.log.summary" ]; then cat "$out/$target.log.summary"; else echo "FINDING in $target: it ended without a summary"; fi
  [ $rc -eq 0 ] || status=1
}
while IFS=$'\t' read -r -u 3 target binary seeds; do
  while [ ${#running[@]} -ge "$jobs" ]; do collect_one; done
  rm -f "$out/$target.log.summary"
  run_one "$target" "$binary" "$seeds" &
  running[$!]=$target
done 3<"$list"
while [ ${#running[@]} -gt 0 ]; do collect_one; done
exit $status
