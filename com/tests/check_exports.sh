#!/bin/bash
# The DLL exports the four in-process server functions and DllInstall, without stdcall decoration.
#   check_exports.sh OBJDUMP DLL
set -euo pipefail
names=$("$1" -p "$2" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NF==3 && $1=="[" {print $3} NF==2 && $1 ~ /^\[/ {print $2}' | sort | tr '\n' ' ')
expected="DllCanUnloadNow DllGetClassObject DllInstall DllRegisterServer DllUnregisterServer "
echo "exports: $names"
[ "$names" = "$expected" ] || { echo "expected: $expected"; exit 1; }
echo "1 passed, 0 failed"
