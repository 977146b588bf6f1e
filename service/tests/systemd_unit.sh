#!/bin/bash
# The systemd unit of ztv-service: `systemd-analyze verify` says nothing of it (a warning is a
# failure too), and its ExecStart, with the unit's own environment and the data folder moved into
# the work folder, starts the service on ztv-emulator's pseudo-terminal and answers with the token
# it made there. Skipped (status 77) on a machine without systemd-analyze.
#   systemd_unit.sh UNIT ZTV_SERVICE EMULATOR WORK
set -u
unit=$(realpath "$1") service=$(realpath "$2") emulator=$(realpath "$3") work=$(realpath -m "$4")
. "$(dirname "$0")/../../tests/wine/lib.sh"
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not on this machine; the unit was not verified"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
service_pid=
trap '[ -n "$service_pid" ] && { kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null; }; stop_emulator' EXIT
failed=0

# The unit as installed names /usr/local/bin/ztv-service, which this machine need not have.
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
program=${exec_start%% *}
sed "s#^ExecStart=$program #ExecStart=$service #" "$unit" >"$work/ztv-service.service"
out=$(systemd-analyze verify "$work/ztv-service.service" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$out" ]; then
  echo "FAIL systemd-analyze verify (status $status): $out"
  failed=1
else
  echo "ok   systemd-analyze verify"
fi

# The command line with the unit's Environment= values (the port and the listening address
# replaced by the test's), the state folder moved into the work folder.
start_emulator "$emulator" "$work/emulator.out" || exit 1
listen=127.0.0.1:$((20000 + RANDOM % 20000))
env_line=$(sed -n 's/^Environment=//p' "$unit")
state=$(sed -n 's/^StateDirectory=//p' "$unit")
for assignment in $env_line; do
  name=${assignment%%=*}
  case $name in
    ZTV_PORT) value=$pty ;;
    ZTV_LISTEN) value=$listen ;;
    *) echo "FAIL the unit sets $name, which this test does not know"; exit 1 ;;
  esac
  exec_start=${exec_start//\$\{$name\}/$value}
done
exec_start=${exec_start//\/var\/lib\/$state/$work/data}
exec_start=${exec_start/#$program/$service}
case $exec_start in
  *'${'*) echo "FAIL ExecStart keeps a variable the unit does not set: $exec_start"; exit 1 ;;
esac
mkdir -m 700 "$work/data"
$exec_start >"$work/service.out" 2>&1 &
service_pid=$!
for _ in $(seq 100); do
  grep -q listening "$work/service.out" 2>/dev/null && break
  sleep 0.1
done
code=$(curl -s -o "$work/register.json" -w '%{http_code}' --max-time 30 \
  -H "Authorization: Bearer $(cat "$work/data/token" 2>/dev/null)" "http://$listen/v1/register")
if [ "$code" = 200 ] && grep -q '"serial"' "$work/register.json"; then
  echo "ok   the unit's command line serves the register"
else
  echo "FAIL the unit's command line: http $code; $(cat "$work/service.out")"
  failed=1
fi
exit $failed
