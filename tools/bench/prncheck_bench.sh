#!/bin/bash
# One PrnCheck of the three sample sales: its virtual-time duration on the in-process emulator
# (the protocol's own time) next to its wall and processor time over ztv-emulator on a pty.
#   prncheck_bench.sh [ZTV_RECEIPT] [EXAMPLES]
set -euo pipefail
cd "$(dirname "$0")/../.."
tool=${1:-build/linux/tools/ztv-receipt}
examples=${2:-examples}
virtual=$("$tool" --tables "$examples" | sed -n 's/^The receipt took \([0-9.]*\) s on the line.*/\1/p')
real=$("$tool" --tables "$examples" --pty | sed -n 's/^The receipt took \([0-9.]*\) s of wall time and \([0-9.]*\) s of processor time (\([0-9.]*\) %).*/\1 \2 \3/p')
read -r wall cpu ratio <<<"$real"
echo "PrnCheck, 3 sales: virtual time ${virtual} s (in-process emulator)"
echo "PrnCheck, 3 sales: wall time ${wall} s, processor time ${cpu} s, processor/wall ${ratio} % (ztv-emulator on a pty)"
