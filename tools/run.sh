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
exec wine "$exe" "$@"
