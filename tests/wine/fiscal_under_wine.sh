#!/bin/bash
# The fiscal-register object end to end through COM: pelarcom.dll registered in a throw-away Wine
# prefix, COM1 mapped to the pseudo-terminal of ztv-emulator, and the host simulator playing 1C's
# generic fiscal-driver sequence (receipts in cash, by card, both, a return, a non-fiscal and a
# cancelled one, the ЕГАИС print-out both ways). Afterwards the emulator's paper tape must be the
# expected one, and zbarimg must read each QR picture the register printed as exactly its link.
# A run that lost the register's link is run once more (see link_lost in lib.sh).
#   fiscal_under_wine.sh DLL HOSTSIM EMULATOR EXPECTED_TAPE WORK
set -u
dll=$(realpath "$1") hostsim=$(realpath "$2") emulator=$(realpath "$3") expected=$(realpath "$4") work=$(realpath -m "$5")

. "$(dirname "$0")/lib.sh"

# The links of the three print-outs: after the close, before it, and the retry after a link too
# long for any QR code.
links=(
  "https://check.egais.ru?id=5a2b3c4d-0000-1111-2222-333344445555&dt=1903201234&cn=030000123456"
  "https://check.egais.ru?id=0e1f2a3b-4c5d-6e7f-8091-a2b3c4d5e6f7&dt=1903201235&cn=030000123456"
  "HTTPS://CHECK.EGAIS.RU/ID/77000012345"
)

check() {
  if [ "$1" = ok ]; then passed=$((passed + 1)); echo "ok   $2"; else failed=$((failed + 1)); echo "FAIL $2"; fi
}

# run_scenario: one whole run in a fresh prefix; sets `status` (the host simulator's) and
# `failed` (the checks of the tape and the pictures); true when both are clean.
run_scenario() {
  registered_prefix "$work" "$dll" "$hostsim" || exit 1
  start_emulator "$emulator" "$work/emulator.out" --net 0 --tape "$work/tape.txt" --pictures "$work/qr" \
    --log "$work/line.log" || exit 1
  map_com1 "$pty" "$work" || exit 1

  echo "== the fiscal-register object through COM under Wine (LC_ALL=${LC_ALL:-unset}), COM1 = $pty"
  # Wine's own messages (and those of the wine server it starts) go to a file, shown on failure.
  timeout 600 "$wine" "$work/$(basename "$hostsim")" fiscal "${links[@]}" 2>"$work/wine.err" | tr -d '\r'
  status=${PIPESTATUS[0]}
  [ "$status" -eq 0 ] || { echo "== Wine's messages"; tail -n 40 "$work/wine.err"; }

  stop_emulator  # it writes the tape and the pictures when it stops
  echo "== the emulator's paper tape"
  sed 's/^/  | /' "$work/tape.txt"

  passed=0 failed=0
  if diff -u "$expected" "$work/tape.txt"; then check ok "the tape equals the expected tape"
  else check fail "the tape differs from the expected tape"; fi
  for i in 1 2 3; do
    picture="$work/qr$i.png"
    if [ ! -s "$picture" ]; then check fail "QR picture $i is missing"; continue; fi
    decoded=$(zbarimg --nodbus --raw -q "$picture" 2>&1)
    if [ "$decoded" = "${links[$((i - 1))]}" ]; then check ok "zbarimg reads QR picture $i as its link"
    else check fail "zbarimg reads QR picture $i as: $decoded"; fi
  done
  [ -e "$work/qr4.png" ] && check fail "more QR pictures than print-outs"
  [ "$status" -eq 0 ] && [ "$failed" -eq 0 ] || show_dialogue "$work"
  echo "$passed passed, $failed failed"
  [ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
}

run_scenario && exit 0
link_lost || exit 1
run_scenario
