#!/bin/bash
# Every test: native (plain and with sanitizers), the Windows builds (x64 under Wine, x86 built
# and its exports checked), and the bounded fuzz runs.
#
# The machine has few processors, so the stages are ordered by what they hold: a build keeps
# every processor busy, while the Wine tests and the real-time tests mostly wait on the register
# emulator, Wine's server and the virtual display. Those waiting stages run beside a build; two
# builds never run at once. Each build makes only what its stage runs, in batches of sources
# (the presets' unity builds), with the test sources unoptimised. At the end a table gives
# every stage's wall time and the processor time it used (its own and its children's).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
logs=build/test-logs
mkdir -p "$logs"
: >"$logs/stages.tsv"
run_start=$(date +%s.%N)
failed=0
since() { awk -v t0="$1" -v t1="$(date +%s.%N)" 'BEGIN { printf "%.0f", t1 - t0 }'; }

# stage NAME COMMAND...: runs COMMAND, then records its wall and processor seconds.
stage() {
  local name=$1
  shift
  local t0 rc=0
  t0=$(date +%s.%N)
  echo "=== $name"
  (
    set +e
    "$@"
    rc=$?
    times >"$logs/$name.times"
    exit $rc
  ) || rc=$?
  local cpu
  cpu=$(awk '{ for (i = 1; i <= NF; i++) { split($i, p, /[ms]/); s += p[1] * 60 + p[2] } } END { printf "%.0f", s }' \
    "$logs/$name.times" 2>/dev/null || echo "?")
  printf '%s\t%s\t%s\t%s\n' "$name" "$(since "$t0")" "$cpu" "$rc" >>"$logs/stages.tsv"
  [ $rc -eq 0 ] || failed=1
  return 0
}

# beside NAME COMMAND...: the stage runs in the background, its output kept in its log until
# `collect NAME` prints it. A failed stage does not stop the run: every stage runs, the table
# shows which failed, and the run then fails.
declare -A beside_pid=()
beside() {
  local name=$1
  shift
  stage "$name" "$@" >"$logs/$name.log" 2>&1 &
  beside_pid[$name]=$!
}
collect() {
  local name=$1
  wait "${beside_pid[$name]}" || true
  cat "$logs/$name.log"
  grep -q "^$name	[^	]*	[^	]*	0\$" "$logs/stages.tsv" || failed=1
}

# urgent COMMAND...: runs COMMAND ahead of the builds beside it (when the run may raise a
# priority): the test sets hold the register emulator to the register's own time limits, of 50 to
# 500 ms, while a build can wait. Wake-ups are still late by 100 ms and more at times while a
# build runs, whatever the priority: the long real-time scripts run once more when that cost
# them the register's link (link_lost in tests/wine/lib.sh).
urgent() {
  if [ "$(id -u)" -eq 0 ]; then nice -n -5 "$@"; else "$@"; fi
}

print_stages() {
  echo
  echo "Stage times (seconds; processor = user + system of the stage and its children):"
  printf '  %-28s %8s %10s %s\n' stage wall processor result
  while IFS=$'\t' read -r name wall cpu rc; do
    printf '  %-28s %8s %10s %s\n' "$name" "$wall" "$cpu" "$([ "$rc" = 0 ] && echo ok || echo "FAILED ($rc)")"
  done <"$logs/stages.tsv"
  printf '  %-28s %8s\n' "whole run" "$(since "$run_start")"
}
trap print_stages EXIT

stage install bash scripts/install-deps.sh
# The Wine tests take their register emulator from the native build instead of building their own.
stage configure bash -c 'for p in linux linux-asan mingw-x86; do cmake --preset "$p" >/dev/null || exit 1; done &&
  cmake --preset mingw-x64 -DZTV_MACHINE_EMULATOR="$PWD/build/linux/emulator/ztv-emulator" >/dev/null'

# The tests that wait run beside the builds that follow: the native tests (their real-time tests
# wait on the emulator's pty and the service's socket) beside the sanitizer and Windows builds,
# the Wine tests (the longest, mostly waiting on Wine and the emulator, two at a time) from the x64
# build to the end. The two native test sets may overlap: each holds its own lock for its real-time tests, so
# at most one of each runs at a time, and their services take ports at random. The fuzz targets
# come when only the Wine tests still wait, so that each has a processor to itself. The release
# bundle's test comes last, since it builds (and reconfigures) the native and x86 folders itself.
# The builds run at a lower priority: a real-time test beside them gets a processor when it needs
# one (the register's time-outs are real), and the build takes what is left.
stage build-linux nice -n 10 cmake --build --preset linux -j "$jobs"
beside test-linux urgent ctest --preset linux -j "$jobs"
stage build-linux-asan nice -n 10 cmake --build --preset linux-asan -j "$jobs"
beside test-linux-asan urgent ctest --preset linux-asan -j "$jobs"
stage build-mingw-x64 nice -n 10 cmake --build --preset mingw-x64 -j "$jobs"
beside test-mingw-x64 urgent ctest --preset mingw-x64 -j "$jobs" -E '^release_bundle_under_wine$'
# The x86 build: what ships, and the check of its exports and imports.
stage build-mingw-x86 nice -n 10 cmake --build --preset mingw-x86 -j "$jobs" --target ztv_shipped
stage test-mingw-x86 ctest --preset mingw-x86 -j "$jobs"
stage build-fuzz nice -n 10 bash -c 'cmake --preset linux-fuzz >/dev/null && cmake --build --preset linux-fuzz -j "$1" --target ztv_fuzzers' - "$jobs"
collect test-linux
collect test-linux-asan
stage fuzz bash dbf/fuzz/run_fuzz.sh "${FUZZ_SECONDS:-60}"
collect test-mingw-x64
stage test-release-bundle ctest --preset mingw-x64 -R '^release_bundle_under_wine$'

exit $failed
