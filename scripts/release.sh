#!/bin/bash
# The release bundle: builds both Windows bitnesses (release builds, stripped) and writes
# dist/pelarcom-<version>.zip with the x86 and x64 pelarcom.dll, lineaddr.exe and ztv-tech.exe,
# the Russian guide (docs/, stamped with the version), a register and an unregister .cmd per
# bitness, and SHA256SUMS of every file. The version is the project version of CMakeLists.txt.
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

targets=(pelarcom lineaddr ztv-tech)
for bits in x86 x64; do
  cmake --preset "mingw-$bits" >/dev/null
  cmake --build --preset "mingw-$bits" --target "${targets[@]}"
done
version=$(cat build/mingw-x64/version.txt)
[ "$version" = "$(cat build/mingw-x86/version.txt)" ] || { echo "the two builds disagree on the version" >&2; exit 1; }

name=pelarcom-$version
stage=build/release/$name
rm -rf "$stage"
mkdir -p "$stage/docs" "$out"
for bits in x86 x64; do
  mkdir -p "$stage/$bits"
  cp "build/mingw-$bits/com/pelarcom.dll" "build/mingw-$bits/lineaddr/win32/lineaddr.exe" \
     "build/mingw-$bits/tools/ztv-tech.exe" "$stage/$bits/"
done
cp docs/*.md "$stage/docs/"
sed -i "s|^.*<!-- version -->.*\$|**Версия комплекта: $version**|" "$stage/docs/README.md"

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
