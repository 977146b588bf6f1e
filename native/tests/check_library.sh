#!/bin/bash
# What is shipped to 1C on Linux: libpelarcom.so exports the five functions and nothing else,
# needs nothing of the machine but the C library (outside sanitizer builds, which bring their
# runtimes), and the ZIP holds MANIFEST.XML naming the library beside it, which loads from there.
#   check_library.sh LIBRARY ZIP HOST WORK [sanitized]
set -u
lib=$1 zip=$2 host=$3 work=$4 sanitized=${5:-}
status=0
pass() { echo "ok   $1"; }
fail() { echo "FAIL $1"; status=1; }

exports=$(nm -D --defined-only "$lib" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exports" = "DestroyObject GetAttachType GetClassNames GetClassObject SetPlatformCapabilities " ] &&
  pass "exports: $exports" || fail "exports: $exports"

needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
glibc=$(objdump -T "$lib" | grep -o 'GLIBC_[0-9.]*' | sort -u -V | tail -n 1)
gcc=$(objdump -T "$lib" | grep -o 'GCC_[0-9.]*' | sort -u -V | tail -n 1)
echo "     needs: $needed(newest symbol versions: ${glibc:-no glibc}, ${gcc:-no libgcc_s})"
if [ -z "$sanitized" ]; then
  extra=$(tr ' ' '\n' <<<"$needed" |
    grep -v -x -e '' -e 'libc.so.6' -e 'libm.so.6' -e 'ld-linux-x86-64.so.2' -e 'libgcc_s.so.1' | tr '\n' ' ')
  [ -z "$extra" ] && pass "no library needed beyond the C library and libgcc_s" || fail "needs $extra"
  objdump -T "$lib" | grep -q -e 'GLIBCXX' -e 'CXXABI' && fail "uses the system's C++ runtime" ||
    pass "the C++ runtime is inside"
  # Debian 10, Astra Linux 1.7 and RHEL 8 have glibc 2.28; libgcc_s of GCC 4.3 has GCC_4.3.0.
  newest=$(printf '%s\n' GLIBC_2.28 "$glibc" | sort -V | tail -n 1)
  [ "$newest" = GLIBC_2.28 ] && pass "loads with glibc 2.28 and later" || fail "needs $glibc"
  newest=$(printf '%s\n' GCC_4.3.0 "${gcc:-GCC_3.0}" | sort -V | tail -n 1)
  [ "$newest" = GCC_4.3.0 ] && pass "loads with libgcc_s of GCC 4.3 and later" || fail "needs $gcc"
fi

rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip") || fail "the ZIP cannot be read"
entries=$(cd "$work" && ls -A | sort | tr '\n' ' ')
[ "$entries" = "MANIFEST.XML libpelarcom.so " ] && pass "ZIP root: $entries" || fail "ZIP root: $entries"
manifest=$(cat "$work/MANIFEST.XML" 2>/dev/null)
grep -q '<bundle xmlns="http://v8.1c.ru/8.2/addin/bundle"' <<<"$manifest" &&
  grep -q '<component os="Linux" path="libpelarcom.so" type="native" arch="x86_64"/>' <<<"$manifest" &&
  pass "MANIFEST.XML names the library for Linux x86_64" || fail "MANIFEST.XML: $manifest"
buildid() { readelf -n "$1" 2>/dev/null | sed -n 's/.*Build ID: //p'; }
[ -n "$(buildid "$lib")" ] && [ "$(buildid "$lib")" = "$(buildid "$work/libpelarcom.so")" ] &&
  pass "the ZIP holds the library built" || fail "the ZIP's library is not the one built"
readelf -S "$work/libpelarcom.so" | grep -q '\.debug_' && fail "the ZIP's library carries debug information" ||
  pass "the ZIP's library carries no debug information"

listing=$(XDG_CONFIG_HOME="$work/config" "$host" "$work/libpelarcom.so" list 2>&1)
grep -q '^Classes: Pelarcom|DIDIZ1I1Z$' <<<"$listing" &&
  grep -q '^Extension: PelarcomExtension$' <<<"$listing" && grep -q 'Methods (16)' <<<"$listing" &&
  grep -q '^Extension: DIDIZ1I1Z$' <<<"$listing" && grep -q 'Methods (14)' <<<"$listing" &&
  pass "loaded from the ZIP, the library serves both objects" || { fail "loaded from the ZIP:"; echo "$listing"; }
# The bundle is named as the identity names the component.
component=$(sed -n 's/^Component: //p' <<<"$listing")
grep -q "<bundle xmlns=\"http://v8.1c.ru/8.2/addin/bundle\" name=\"$component\">" <<<"$manifest" &&
  pass "MANIFEST.XML names the bundle $component" || fail "MANIFEST.XML does not name the bundle '$component'"

exit $status
