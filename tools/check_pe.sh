#!/usr/bin/env bash
# Checks that a Windows binary (or static library) is of the expected object format, e.g. pe-i386.
set -euo pipefail
file="$1"; expected="$2"
formats=$(objdump -a "$file" | sed -n 's/.*file format //p' | sort -u)
echo "$file: $formats"
[ "$formats" = "$expected" ]
