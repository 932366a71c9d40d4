#!/usr/bin/env bash
# Sets up, builds everything and starts the program under Wine (on the current X display).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/setup.sh"
"$root/tools/build.sh"
source "$root/tools/wine_env.sh"
exe="$root/build/win64/Dalv2023.exe"
if [ ! -f "$exe" ]; then
  echo "run: built everything; the program's main window does not exist yet, so there is nothing to start."
  exit 0
fi
# Scheme files named on the command line reach the program as Windows paths.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(winepath -w "$a" 2>/dev/null)"); else args+=("$a"); fi
done
exec wine "$exe" "${args[@]}"
