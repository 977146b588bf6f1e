#!/bin/bash
# The release bundle as a packager and an installer meet it: scripts/release.sh writes the zip,
# which is named after the project version and holds exactly what it should with true SHA-256
# sums and the guide stamped with that version; then, in a throw-away Wine prefix, the x64 DLL is
# registered from the unpacked bundle by its register-x64.cmd, the object is created by its ProgID
# (its trace line naming the same version), and unregister-x64.cmd takes it away again.
#   bundle_under_wine.sh SOURCE_ROOT HOSTSIM WORK
set -u
root=$(realpath "$1") hostsim=$(realpath "$2") work=$(realpath -m "$3")
. "$root/tests/wine/lib.sh"
find_wine
new_prefix "$work"
mkdir -p "$work/unpacked"
trap stop_wine EXIT
passed=0 failed=0
check() {  # NAME COMMAND...
  local name=$1
  shift
  if "$@"; then echo "ok   $name"; passed=$((passed + 1)); else echo "FAIL $name"; failed=$((failed + 1)); fi
}

version=$(sed -n 's/^project(pelarcom VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
echo "== scripts/release.sh (project version $version)"
bash "$root/scripts/release.sh" --out "$work/dist" --skip-deps >"$work/release.out" 2>&1
status=$?
tail -n 3 "$work/release.out"
check "release.sh succeeds" [ "$status" -eq 0 ]
zip=$work/dist/pelarcom-$version.zip
check "the bundle is named after the project version" [ -f "$zip" ]
check "release.sh prints the bundle's path last" [ "$(tail -n 1 "$work/release.out")" = "$zip" ]
[ -f "$zip" ] || { echo "$passed passed, $failed failed"; exit 1; }

(cd "$work/unpacked" && cmake -E tar xf "$zip")
bundle=$work/unpacked/pelarcom-$version
expected="SHA256SUMS
docs/README.md
docs/errors.md
docs/fiscal.md
docs/install.md
docs/linux.md
docs/pelarcom.md
docs/tech.md
register-x64.cmd
register-x86.cmd
unregister-x64.cmd
unregister-x86.cmd
x64/lineaddr.exe
x64/pelarcom.dll
x64/ztv-tech.exe
x86/lineaddr.exe
x86/pelarcom.dll
x86/ztv-tech.exe"
actual=$(cd "$bundle" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
check "the bundle holds the DLLs, the programs, the guide, the .cmd files and the sums" [ "$actual" = "$expected" ]
[ "$actual" = "$expected" ] || diff <(echo "$expected") <(echo "$actual")
check "every SHA-256 sum is true" bash -c "cd '$bundle' && sha256sum --quiet -c SHA256SUMS"
check "SHA256SUMS covers every other file" [ "$(wc -l <"$bundle/SHA256SUMS")" -eq "$(($(wc -l <<<"$expected") - 1))" ]
check "the guide names the version" grep -qF "**Версия комплекта: $version**" "$bundle/docs/README.md"
# The machine field of the PE header: 0x014c for x86, 0x8664 for x64.
machine() {
  local pe
  pe=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((pe + 4)) -N 2 "$1" | tr -d ' '
}
for bits in x86 x64; do
  want=014c
  [ $bits = x64 ] && want=8664
  for f in pelarcom.dll lineaddr.exe ztv-tech.exe; do
    check "$bits/$f is built for $bits" [ "$(machine "$bundle/$bits/$f")" = $want ]
  done
done
check "the .cmd files end their lines with CR LF" bash -c "! grep -qv \$'\\r\$' '$bundle/register-x64.cmd'"

echo "== registering from the bundle under Wine (LC_ALL=${LC_ALL:-unset})"
timeout 300 "$wine" wineboot -i >/dev/null 2>&1
cp "$hostsim" "$work/"
bundle_win=$(timeout 60 "$wine" winepath -w "$bundle" 2>/dev/null | tr -d '\r')
timeout 120 "$wine" cmd /c "$bundle_win\\register-x64.cmd" /s >"$work/register.out" 2>&1
check "register-x64.cmd registers the x64 DLL" [ $? -eq 0 ]
timeout 120 "$wine" "$work/$(basename "$hostsim")" list >"$work/list.out" 2>&1
check "the object is created by its ProgID AddIn.Pelarcom" grep -q "^Extension: PelarcomExtension" "$work/list.out"
registered=$(timeout 60 "$wine" reg query 'HKCR\CLSID\{4E1E6FCB-96A5-4CBB-ADE2-9B88EAD83001}\InprocServer32' /ve 2>/dev/null | tr -d '\r')
check "the class is registered to the bundle's x64 DLL" grep -qiF "pelarcom-$version\\x64\\pelarcom.dll" <<<"$registered"
trace=$(find "$WINEPREFIX/drive_c/users" -path '*Norvel/pelarcom/TraceLog/*.log' -exec cat {} + 2>/dev/null | iconv -f CP1251 -t UTF-8)
check "Init's trace line names version $version" grep -qF "Создание объекта компоненты. Версия $version" <<<"$trace"

timeout 120 "$wine" cmd /c "$bundle_win\\unregister-x64.cmd" /s >"$work/unregister.out" 2>&1
check "unregister-x64.cmd succeeds" [ $? -eq 0 ]
timeout 120 "$wine" "$work/$(basename "$hostsim")" list >"$work/list2.out" 2>&1
check "after it the ProgID creates nothing" [ $? -ne 0 ]

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
