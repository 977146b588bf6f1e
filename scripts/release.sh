#!/bin/bash
# The release bundle: builds both Windows bitnesses (release builds, stripped) and the Linux
# Native API component, and writes dist/pelarcom-<version>.zip with the x86 and x64 pelarcom.dll,
# lineaddr.exe, ztv-tech.exe and ztv-service.exe, linux/pelarcom-native.zip (MANIFEST.XML and the stripped
# libpelarcom.so, as 1C loads it), the Russian guide in docs/ as Markdown and as HTML (pandoc),
# stamped with the version, with the pictures of the settings page and of lineaddr in docs/img/,
# a register and an unregister .cmd per bitness, and SHA256SUMS of every file. The version is the
# project version of CMakeLists.txt, and every build must agree on it.
#
# The pictures are the screenshots the Wine tests of the x64 build keep (proppage_under_wine,
# lineaddr_exe_under_wine); when the build has none, those two tests are built and run here.
#
#   bash scripts/release.sh [--out FOLDER] [--skip-deps]
#
# --out writes the bundle into FOLDER instead of dist/; --skip-deps does not run install-deps.sh.
# Prints the path of the bundle on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
out=dist
deps=yes
while [ $# -gt 0 ]; do
  case $1 in
    --out) out=$2; shift 2 ;;
    --skip-deps) deps=no; shift ;;
    *) echo "usage: bash scripts/release.sh [--out FOLDER] [--skip-deps]" >&2; exit 2 ;;
  esac
done
[ "$deps" = yes ] && bash scripts/install-deps.sh

targets=(pelarcom lineaddr ztv-tech ztv-service)
for bits in x86 x64; do
  cmake --preset "mingw-$bits" >/dev/null
  cmake --build --preset "mingw-$bits" --target "${targets[@]}"
done
cmake --preset linux >/dev/null
cmake --build --preset linux --target pelarcom_zip
version=$(cat build/mingw-x64/version.txt)
for build in mingw-x86 linux; do
  [ "$version" = "$(cat "build/$build/version.txt")" ] || { echo "build/$build disagrees on the version" >&2; exit 1; }
done

# The guide's pictures: SOURCE-PNG NAME-IN-THE-GUIDE. Screens of lineaddr are of the whole
# virtual display, cut down to the window here.
page_shots=build/mingw-x64/tests/wine-proppage
lineaddr_shots=build/mingw-x64/lineaddr/win32/wine-test
pictures=(
  "$page_shots/frame.png settings-page.png"
  "$page_shots/page-com12.png settings-page-com12.png"
  "$page_shots/page-not-connected.png settings-page-no-link.png"
  "$lineaddr_shots/main-window.png lineaddr.png trim"
  "$lineaddr_shots/port-dialog.png lineaddr-port.png trim"
  "$lineaddr_shots/main-window-com12.png lineaddr-com12.png trim"
)
have_pictures() {
  local p
  for p in "${pictures[@]}"; do
    set -- $p
    [ -s "$1" ] || return 1
  done
}
if ! have_pictures; then
  cmake --build --preset mingw-x64 --target pageviewer lineaddr-driver lineaddr-boxhook ztv-emulator-host
  ctest --preset mingw-x64 -R '^(proppage_under_wine|lineaddr_exe_under_wine)$' --output-on-failure
  have_pictures || { echo "the Wine tests left no screenshots for the guide" >&2; exit 1; }
fi

name=pelarcom-$version
stage=build/release/$name
rm -rf "$stage"
mkdir -p "$stage/docs/img" "$stage/linux" "$out"
for bits in x86 x64; do
  mkdir -p "$stage/$bits"
  cp "build/mingw-$bits/com/pelarcom.dll" "build/mingw-$bits/lineaddr/win32/lineaddr.exe" \
     "build/mingw-$bits/tools/ztv-tech.exe" "build/mingw-$bits/service/ztv-service.exe" "$stage/$bits/"
done
cp build/linux/native/pelarcom-native.zip "$stage/linux/"
cp docs/*.md "$stage/docs/"
sed -i "s|^.*<!-- version -->.*\$|**Версия комплекта: $version**|" "$stage/docs/README.md"
for p in "${pictures[@]}"; do
  set -- $p
  if [ "${3:-}" = trim ]; then convert "$1" -trim +repage "$stage/docs/img/$2"; else cp "$1" "$stage/docs/img/$2"; fi
done

# The guide as HTML beside the Markdown: one page per chapter, the links between chapters led to
# the pages, the pictures from img/ as in the Markdown.
for md in "$stage"/docs/*.md; do
  html=${md%.md}.html
  title=$(sed -n 's/^# //p' "$md" | head -n 1)
  pandoc -f gfm -t html5 --standalone --metadata title="$title" --metadata lang=ru \
    --css=guide.css -o "$html" "$md"
  sed -i -E 's/(href="[A-Za-z0-9_-]+)\.md(#[^"]*)?"/\1.html\2"/g' "$html"
done
cat >"$stage/docs/guide.css" <<'CSS'
body { max-width: 60em; margin: 1em auto; padding: 0 1em; font-family: sans-serif; line-height: 1.4; }
table { border-collapse: collapse; } th, td { border: 1px solid #bbb; padding: 0.2em 0.5em; vertical-align: top; }
pre { background: #f4f4f4; padding: 0.5em; overflow-x: auto; } img { max-width: 100%; }
header { display: none; }
CSS

# The .cmd files: the regsvr32 of the DLL's bitness (on 64-bit Windows the 32-bit one lives in
# SysWOW64; a 32-bit command processor sees the 64-bit System32 as Sysnative). Extra arguments
# go to regsvr32 (/s: no message boxes). CRLF lines, messages in the console's code page (866).
cmd_file() {  # FILE BITS ACTION(register|unregister)
  local file=$1 bits=$2 action=$3 flag="" done_text fail_text
  if [ "$action" = unregister ]; then
    flag=" /u"
    done_text="Регистрация снята:"
    fail_text="Не удалось снять регистрацию"
  else
    done_text="Зарегистрирована:"
    fail_text="Не удалось зарегистрировать"
  fi
  {
    echo "@echo off"
    echo "rem pelarcom $version: $action, $bits. Запускайте от имени администратора."
    echo "setlocal"
    echo "set \"DLL=%~dp0$bits\\pelarcom.dll\""
    echo "set \"REGSVR=%SystemRoot%\\System32\\regsvr32.exe\""
    if [ "$bits" = x86 ]; then
      echo "if exist \"%SystemRoot%\\SysWOW64\\regsvr32.exe\" set \"REGSVR=%SystemRoot%\\SysWOW64\\regsvr32.exe\""
    else
      echo "if exist \"%SystemRoot%\\Sysnative\\regsvr32.exe\" set \"REGSVR=%SystemRoot%\\Sysnative\\regsvr32.exe\""
    fi
    echo "\"%REGSVR%\"$flag %* \"%DLL%\""
    echo "if errorlevel 1 ("
    echo "  echo $fail_text %DLL%: нужны права администратора и $bits-разрядная библиотека."
    echo "  exit /b 1"
    echo ")"
    echo "echo $done_text %DLL%"
    echo "exit /b 0"
  } | iconv -f UTF-8 -t CP866 | sed 's/$/\r/' >"$file"
}
for bits in x86 x64; do
  cmd_file "$stage/register-$bits.cmd" "$bits" register
  cmd_file "$stage/unregister-$bits.cmd" "$bits" unregister
done

(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS)

zip=$(realpath -m "$out/$name.zip")
rm -f "$zip"
(cd build/release && cmake -E tar cf "$zip" --format=zip "$name")
echo "$zip"
