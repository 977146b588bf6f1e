#!/bin/bash
# Builds the table's fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# outside the CMake build, into build/fuzz, and runs each for the given number of seconds.
# Exits non-zero on a finding; the input that caused it is left in build/fuzz.
#   dbf/fuzz/run_fuzz.sh SECONDS
set -euo pipefail
seconds=${1:?usage: run_fuzz.sh SECONDS}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/build/fuzz"
mkdir -p "$out"

command -v clang++ >/dev/null || { echo "clang++ is missing: install the Debian packages clang and libclang-rt-14-dev" >&2; exit 1; }

flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root")
library=(
  "$root/dbf/DataSet.cpp" "$root/dbf/Field.cpp" "$root/dbf/Filter.cpp" "$root/dbf/RecordWindow.cpp"
  "$root/dbf/TableFile_posix.cpp" "$root/dbf/TableLayout.cpp" "$root/dbf/TbDBF.cpp" "$root/dbf/Values.cpp"
  "$root/platform/CodePage.cpp" "$root/platform/LocaleFormats_posix.cpp"
)

# A small quarantine keeps the resident memory of long runs low; no single allocation may exceed
# 64 MB, which no input of at most 4 KB needs: a larger one is reported as a finding.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=32}"

status=0
for target in open_read filter; do
  case $target in
    open_read) source=FuzzOpenRead.cpp ;;
    filter) source=FuzzFilter.cpp ;;
  esac
  binary="$out/fuzz_$target"
  echo "--- building $target"
  clang++ "${flags[@]}" "${library[@]}" "$here/$source" -o "$binary"
  corpus="$out/corpus_$target"
  mkdir -p "$corpus"
  cp -n "$here/corpus/$target"/* "$corpus"/ 2>/dev/null || true
  echo "--- running $target for $seconds s"
  log="$out/fuzz_$target.log"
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
done
exit $status
