#!/bin/bash
# The Windows we promise, held against what ships: every import of every binary must be on the
# allow-list of functions that Windows 7 SP1 has (the list grows only on purpose, after checking
# that the oldest promised Windows exports the function), no entry of the list may be one known
# to be newer, the PE header must not ask for a newer system, and nothing that ships carries
# debug information or a symbol table.
#   check_binaries.sh OBJDUMP ALLOWED NEWER STRIPPED(yes|no) BINARY...
set -u
objdump=$1 allowed=$2 newer=$3 stripped=$4
shift 4
failed=0
fail() { echo "FAIL $*"; failed=$((failed + 1)); }
lower() { tr '[:upper:]' '[:lower:]'; }
entries() { sed 's/#.*//; s/[[:space:]]*$//; /^$/d' "$1" | lower | sort -u; }

entries "$allowed" >"${TMPDIR:-/tmp}/allowed.$$"
entries "$newer" >"${TMPDIR:-/tmp}/newer.$$"
trap 'rm -f "${TMPDIR:-/tmp}"/allowed.$$ "${TMPDIR:-/tmp}"/newer.$$' EXIT

# The list itself: nothing known to be newer than the promised Windows, whole DLLs included.
while read -r entry; do
  dll=${entry%%!*}
  if grep -qxF "$entry" "${TMPDIR:-/tmp}/newer.$$" || grep -qxF "$dll!*" "${TMPDIR:-/tmp}/newer.$$"; then
    fail "the allow-list holds $entry, which Windows 7 SP1 does not have"
  fi
done <"${TMPDIR:-/tmp}/allowed.$$"

for binary in "$@"; do
  name=$(basename "$binary")
  dump=$("$objdump" -p "$binary") || { fail "$name: objdump cannot read it"; continue; }
  imports=$(awk '/DLL Name:/ { dll = $3 } /^\t[0-9a-f]+\t +[0-9]+ +/ { print dll "!" $3 }' <<<"$dump" | lower | sort -u)
  [ -n "$imports" ] || fail "$name: no import table read"
  unknown=$(comm -23 <(echo "$imports") "${TMPDIR:-/tmp}/allowed.$$")
  if [ -n "$unknown" ]; then
    fail "$name imports what is not on the allow-list:"
    sed 's/^/       /' <<<"$unknown"
  fi
  count=$(wc -l <<<"$imports")
  for field in OSystem Subsystem; do
    major=$(awk -v f="Major${field}Version" '$1 == f { print $2 }' <<<"$dump")
    minor=$(awk -v f="Minor${field}Version" '$1 == f { print $2 }' <<<"$dump")
    if [ -z "$major" ] || [ $((major * 100 + minor)) -gt 601 ]; then
      fail "$name asks for Windows ${major:-?}.${minor:-?} in its ${field} version (7 is 6.1)"
    fi
  done
  if [ "$stripped" = yes ]; then
    if "$objdump" -h "$binary" | grep -q '\.debug'; then fail "$name carries debug sections"; fi
    if ! "$objdump" -t "$binary" | grep -qx 'no symbols'; then fail "$name carries a symbol table"; fi
  fi
  [ "$failed" -eq 0 ] && echo "ok   $name: $count imports, all on the list; stripped: $stripped"
done
[ "$failed" -eq 0 ] && echo "passed" || echo "$failed failed"
[ "$failed" -eq 0 ]
