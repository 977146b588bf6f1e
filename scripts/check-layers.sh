#!/bin/bash
# Fails when a folder includes a header of a higher layer, or when the library includes one of
# the programs that sit beside it. The layers are read from the README's block between
# "<!-- layers -->" and "<!-- /layers -->": one line a layer, lowest first, folders of one layer
# on one line (they may not include each other); a line starting with "beside:" names the folders
# that use the stack and that nothing in it may include. A layer may be a sub-folder of another
# (proppage/win32 above proppage): a file belongs to the deepest folder of the block that holds it.
# Tests, benchmarks and fuzz targets of a layer (its tests/, bench/ and fuzz/ folders) may also
# include the folders beside the stack (the emulator, the test support).
#   bash scripts/check-layers.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A rank=()
beside=()
n=0
in_block=0
while IFS= read -r line; do
  case $line in
    '<!-- layers -->') in_block=1; continue ;;
    '<!-- /layers -->') in_block=0; continue ;;
  esac
  [ $in_block = 1 ] || continue
  line=${line//\`/}
  [ -n "${line// /}" ] || continue
  case $line in '```'*) continue ;; esac
  if [[ $line == beside:* ]]; then
    read -r -a beside <<<"${line#beside:}"
    continue
  fi
  n=$((n + 1))
  for folder in $line; do rank[$folder]=$n; done
done < README.md
[ $n -gt 0 ] || { echo "check-layers: no layer block in README.md" >&2; exit 2; }
declare -A is_beside=()
for folder in "${beside[@]}"; do is_beside[$folder]=1; done

# The folder of the block a path belongs to: its sub-folder when the block names one, else its
# top folder.
layer_of() {
  local top=${1%%/*} rest=${1#*/}
  local sub=$top/${rest%%/*}
  if [ "$rest" != "$1" ] && [ "${rest%%/*}" != "$rest" ] && [ -n "${rank[$sub]:-}" ]; then
    echo "$sub"
  else
    echo "$top"
  fi
}

violations=0
while IFS= read -r file; do
  own=$(layer_of "$file")
  [ -n "${rank[$own]:-}" ] || continue          # folders beside the stack may use all of it
  case $file in */tests/*|*/bench/*|*/fuzz/*) support=1 ;; *) support=0 ;; esac
  while IFS= read -r hit; do
    number=${hit%%:*}
    target=${hit#*:}
    [ "${target%%/*}" != "$target" ] || continue   # a header of the same folder
    other=$(layer_of "$target")
    [ "$other" != "$own" ] || continue
    if [ -n "${is_beside[$other]:-}" ]; then
      [ $support = 1 ] && continue
      echo "$file:$number: includes $target, which sits beside the library" >&2
    elif [ -n "${rank[$other]:-}" ]; then
      [ "${rank[$other]}" -lt "${rank[$own]}" ] && continue
      echo "$file:$number: includes $target, a layer not below $own" >&2
    else
      continue                                   # not one of ours
    fi
    violations=$((violations + 1))
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" | sed 's/^\([0-9]*\):.*"\([^"]*\)".*/\1:\2/')
done < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp' '*.hpp' '*.c')

if [ $violations -gt 0 ]; then
  echo "check-layers: $violations include(s) against the layers" >&2
  exit 1
fi
echo "check-layers: every include points down (${#rank[@]} folders in $n layers)"
