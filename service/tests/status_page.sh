#!/bin/bash
# The status page in a real browser: ztv-service on ztv-emulator's pseudo-terminal prints a
# receipt, and Debian's chromium (headless, driven by puppeteer-core from npm, installed with the
# pinned lock into WORK) opens the page, enters the token and finds the receipt, its lines and its
# picture. The screenshots stay in WORK as status-page-login.png and status-page.png.
#   status_page.sh ZTV_SERVICE EMULATOR WORK
set -u
service=$(realpath "$1") emulator=$(realpath "$2") work=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../tests/wine/lib.sh"
. "$here/service_lib.sh"
command -v chromium >/dev/null || { echo "chromium is missing: scripts/install-deps.sh installs it"; exit 1; }
command -v npm >/dev/null || { echo "npm is missing: scripts/install-deps.sh installs it"; exit 1; }
mkdir -p "$work"
# The last run's outputs go first: their lines would be read as this run's.
rm -rf "$work/data" "$work"/*.png "$work/emulator.out"

# The browser driver, as the lock file pins it; installed again only when the lock changed.
if ! cmp -s "$here/status_page/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
  cp "$here/status_page/package.json" "$here/status_page/package-lock.json" "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --ignore-scripts >npm.log 2>&1) || { cat "$work/npm.log"; exit 1; }
fi
cp "$here/status_page/status_page.mjs" "$work/"

trap 'stop_service; stop_emulator' EXIT
start_emulator "$emulator" "$work/emulator.out" --print-ms 0 --print-line-ms 0 --byte-us 0 || exit 1
start_service "$work/data" --short-pauses 20 || exit 1
token=$(cat "$work/data/token") || exit 1
key=status-page-$RANDOM
answer=$(curl -s --max-time 60 -X POST -H "Authorization: Bearer $token" -H "Idempotency-Key: $key" \
  -H 'Content-Type: application/json' --data '{"kind":"sale","cash":100,"header":["ООО \"Ромашка\""],"footer":["Спасибо за покупку!"],
  "lines":[{"name":"Молоко 3,2% 1 л","price":45.90,"quantity":1,"department":2},{"name":"Хлеб бородинский","price":19.99,"quantity":2,"department":1}]}' \
  "http://127.0.0.1:$listen_port/v1/receipts")
echo "printed: $answer"
grep -q '"status":"printed"' <<<"$answer" || exit 1
(cd "$work" && timeout 120 node status_page.mjs "http://127.0.0.1:$listen_port/" "$token" "$key" "$work")
status=$?
ls -l "$work"/*.png 2>/dev/null
exit $status
