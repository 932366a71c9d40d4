#!/usr/bin/env bash
# Sets up, builds the program (win64) and starts it under Wine on the current X display.
# Usage: tools/run.sh [scheme.dalv]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh" win64
source "$root/tools/wine_env.sh"
source "$root/tools/windows_path.sh"
exe="$root/build/win64/Dalv2023.exe"

# Scheme files named on the command line reach the program as Windows paths.
args=()
for a in "$@"; do
  converted=""
  [ -e "$a" ] && converted="$(windows_path "$a")"
  args+=("${converted:-$a}")
done
exec wine "$exe" "${args[@]}"
