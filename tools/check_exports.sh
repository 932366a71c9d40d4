#!/usr/bin/env bash
# Checks that a library exports exactly the names of a .def file's EXPORTS section: a Windows DLL
# by its export table (objdump -p), a Linux shared library by its defined dynamic symbols.
set -euo pipefail
library="$1"; def="$2"
expected=$(sed -n '/^EXPORTS/,$p' "$def" | sed '1d; s/;.*//; s/[[:space:]]//g; /^$/d' | sort)
case "$library" in
  *.dll) actual=$(objdump -p "$library" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
                  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*//p' | sort) ;;
  *)     actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort) ;;
esac
if [ "$actual" != "$expected" ]; then
  echo "$library: exports differ from $def" >&2
  diff <(echo "$expected") <(echo "$actual") >&2 || true
  exit 1
fi
echo "$library: exactly the $(echo "$expected" | wc -l) exports of $def"
