#!/bin/bash
# The release bundle as a packager and an installer meet it: scripts/release.sh writes the zip,
# which is named after the project version and holds exactly what it should (both Windows
# bitnesses, the Linux Native API ZIP, the guide as Markdown and as HTML with its pictures) with
# true SHA-256 sums for every file and the guide stamped with that version; then, in a throw-away
# Wine prefix, the x64 DLL is registered from the unpacked bundle by its register-x64.cmd, the
# object is created by its ProgID (its trace line naming the same version), and
# unregister-x64.cmd takes it away again.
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
# The guide: every chapter of docs/ as Markdown and as HTML, the style sheet and the pictures.
chapters=$(cd "$root/docs" && ls *.md)
pictures="lineaddr-com12.png lineaddr-port.png lineaddr.png settings-page-com12.png settings-page-no-link.png settings-page.png"
expected=$( {
  printf '%s\n' SHA256SUMS linux/pelarcom-native.zip docs/guide.css
  for c in $chapters; do printf 'docs/%s\ndocs/%s\n' "$c" "${c%.md}.html"; done
  for p in $pictures; do printf 'docs/img/%s\n' "$p"; done
  for bits in x86 x64; do
    printf '%s\n' "register-$bits.cmd" "unregister-$bits.cmd" "$bits/lineaddr.exe" "$bits/pelarcom.dll" "$bits/ztv-service.exe" \
      "$bits/ztv-tech.exe"
  done
} | LC_ALL=C sort)
actual=$(cd "$bundle" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
check "the bundle holds the Windows and Linux files, the guide in Markdown and HTML with its pictures, the .cmd files and the sums" [ "$actual" = "$expected" ]
[ "$actual" = "$expected" ] || diff <(echo "$expected") <(echo "$actual")
check "every SHA-256 sum is true" bash -c "cd '$bundle' && sha256sum --quiet -c SHA256SUMS"
summed=$(sed 's/^[0-9a-f]\{64\}  //' "$bundle/SHA256SUMS" | LC_ALL=C sort)
check "SHA256SUMS names every other file" [ "$summed" = "$(grep -vx SHA256SUMS <<<"$expected")" ]
check "the guide names the version" grep -qF "**Версия комплекта: $version**" "$bundle/docs/README.md"
check "the HTML guide names the version" grep -qF "Версия комплекта: $version" "$bundle/docs/README.html"
check "the change log begins with this version" [ "$(sed -n 's/^## //p' "$bundle/docs/changes.md" | head -n 1)" = "$version" ]

# The HTML pages: a page per chapter whose links lead to pages, not to Markdown files, and whose
# pictures are in the bundle and are PNG pictures of some size.
html_ok=yes img_ok=yes images=0
for c in $chapters; do
  page=$bundle/docs/${c%.md}.html
  grep -qi '<html' "$page" || { echo "  $page is no HTML page"; html_ok=no; }
  if grep -oE 'href="[^"#:]+\.md(#[^"]*)?"' "$page"; then echo "  $page links to Markdown"; html_ok=no; fi
  for src in $(grep -oE '<img [^>]*src="[^"]+"' "$page" | sed -E 's/.*src="([^"]+)"/\1/'); do
    images=$((images + 1))
    size=$(identify -format '%wx%h' "$bundle/docs/$src" 2>/dev/null)
    case $size in
      [1-9][0-9][0-9]x[1-9][0-9]*) ;;
      *) echo "  $page: picture $src is missing or no PNG of a window's size ($size)"; img_ok=no ;;
    esac
  done
done
check "every chapter is an HTML page that links to pages" [ "$html_ok" = yes ]
check "the HTML pages show their pictures from the bundle" [ "$img_ok" = yes ]
shown=$(cat "$bundle"/docs/*.html | grep -oE 'src="img/[^"]+"' | sort -u | wc -l)
check "every picture of the bundle is shown in the guide ($shown of 6 pictures, $images images)" [ "$shown" -eq 6 ]

# The Linux Native API ZIP, as 1C loads it: MANIFEST.XML and the x86-64 library, stripped.
mkdir -p "$work/native"
(cd "$work/native" && cmake -E tar xf "$bundle/linux/pelarcom-native.zip")
check "the Linux ZIP holds MANIFEST.XML and libpelarcom.so" \
  [ "$(cd "$work/native" && find . -type f | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')" = "MANIFEST.XML libpelarcom.so " ]
check "libpelarcom.so is an x86-64 shared library" bash -c "od -An -tx1 -N 20 '$work/native/libpelarcom.so' | tr -d ' \n' | grep -q '^7f454c46020101.*03003e00'"
check "libpelarcom.so carries no debug information" bash -c "! grep -q '\.debug_info' '$work/native/libpelarcom.so'"
check "the library is the one MANIFEST.XML names" grep -q 'path="libpelarcom.so"' "$work/native/MANIFEST.XML"
# The machine field of the PE header: 0x014c for x86, 0x8664 for x64.
machine() {
  local pe
  pe=$(od -An -t u4 -j 60 -N 4 "$1" | tr -d ' ')
  od -An -t x2 -j $((pe + 4)) -N 2 "$1" | tr -d ' '
}
for bits in x86 x64; do
  want=014c
  [ $bits = x64 ] && want=8664
  for f in pelarcom.dll lineaddr.exe ztv-tech.exe ztv-service.exe; do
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
