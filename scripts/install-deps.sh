#!/bin/bash
# Installs everything the build and the tests need on Debian 12, as root. Safe to run again.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

packages=(
  # native build and tests
  g++ cmake ninja-build pkg-config googletest libgtest-dev
  # Windows cross-builds and their runtime under Wine (64-bit)
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64
  # the Russian locale 1C users have, for the Wine tests
  locales
  # windows under Wine on a virtual display, their fonts, and screenshots of them
  xvfb xauth fonts-wine imagemagick
  # the font of the emulator's tape picture (Terminus 8x16 of the console fonts)
  console-setup-linux
  # test oracles: QR symbols, dBase files
  libqrencode-dev zbar-tools libpng-dev shapelib libshp-dev
  # the service: the HTTP server (Debian builds it as a library) and JSON (header-only), and the
  # client its tests use
  libcpp-httplib-dev nlohmann-json3-dev curl
  # the service's status page in a real browser (headless), driven from Node.js
  chromium nodejs
  # the guide as HTML in the release bundle
  pandoc
  # fuzzing
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm installs the browser driver of the status page test into that test's own folder. Debian
# packages it apart from nodejs; a Node.js from elsewhere brings its own.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf8$'; then
  sed -i 's/^# *ru_RU.UTF-8 UTF-8/ru_RU.UTF-8 UTF-8/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi
