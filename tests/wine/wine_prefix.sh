# Sourced by the Wine test scripts: the wine programs, the environment of every run (no debug
# output, no Mono or Gecko installer, the Russian locale 1C users have), a throw-away prefix, and
# the mapping of a COM port to a device.
#   . wine_prefix.sh; new_prefix WORK; timeout 300 "$wine" wineboot -i; map_com COM1 /dev/pts/N; stop_wine
wine=$(command -v wine64 || true)
[ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
[ -z "$wine" ] && wine=$(command -v wine)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then export LC_ALL=ru_RU.UTF-8; fi

stop_wine() { timeout 30 "$wineserver" -k >/dev/null 2>&1; timeout 30 "$wineserver" -w >/dev/null 2>&1; true; }

# A fresh, empty folder WORK whose sub-folder prefix becomes WINEPREFIX; the server of an earlier
# run there is stopped first.
new_prefix() {
  export WINEPREFIX="$1/prefix"
  [ -d "$WINEPREFIX" ] && stop_wine
  rm -rf "$1"
  mkdir -p "$1"
}

# Maps PORT (COM1, ...) to DEVICE in the prefix's registry; the wine server must be restarted to
# see it. The mapping is a precondition, not what is tested, and the first command in a fresh
# prefix has been seen to fail once in a while, so it gets three tries.
map_com() {
  local port=$1 device=$2 attempt
  for attempt in 1 2 3; do
    if timeout 120 "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$device" /f \
        >"$WINEPREFIX/reg.out" 2>&1; then
      return 0
    fi
    echo "reg add $port failed, attempt $attempt"
  done
  echo "could not map $port to $device:"
  tail -n 20 "$WINEPREFIX/reg.out"
  return 1
}
