#!/bin/bash
# The sample sale receipt prints the same tape on the register emulated in-process (virtual
# time) and on ztv-emulator over a pseudo-terminal through the POSIX serial port (real time),
# and both equal the expected tape kept beside the sample tables; the tape's two pictures are the
# same picture.
#   same_tape.sh ZTV_RECEIPT EXAMPLES WORK
set -u
tool=$1 examples=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
status=0
for form in in-process pty; do
  args=(--tables "$examples" --tape "$work/$form.tape" --png "$work/$form.png")
  [ "$form" = pty ] && args+=(--pty)
  if ! timeout 120 "$tool" "${args[@]}" >"$work/$form.out" 2>&1; then
    echo "FAIL: ztv-receipt ($form) failed:"; tail -n 20 "$work/$form.out"; status=1; continue
  fi
  if diff -u "$examples/sale-receipt.tape" "$work/$form.tape"; then
    echo "ok   $form tape equals the expected receipt"
  else
    echo "FAIL: $form tape differs from the expected receipt"; status=1
  fi
done
if [ -s "$work/in-process.png" ] && cmp -s "$work/in-process.png" "$work/pty.png" &&
   grep -qx "Tape picture: $work/pty.png" "$work/pty.out"; then
  echo "ok   both write the same tape picture and print its path"
else
  echo "FAIL: the tape pictures differ or are missing"; status=1
fi
[ $status -eq 0 ] && echo "3 passed, 0 failed" || echo "failed"
exit $status
