#!/usr/bin/env bash
# Times the script programs of this folder with hyperfine: our engine (the bench build's
# dalv_script_run), lua5.4 and mujs, and prints our time over theirs for each program.
# Usage: bench/script/compare.sh [runs]   (lua5.4, mujs and hyperfine come from tools/setup.sh)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
runs="${1:-5}"
"$root/tools/setup.sh" >/dev/null
"$root/tools/build.sh" bench >/dev/null
runner="$root/build/bench/dalv_script_run"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
printf '%-8s %10s %10s %10s %12s %12s\n' program ours_ms lua_ms mujs_ms ours/lua ours/mujs
for program in loop call string array; do
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$out/$program.json" \
    "$runner $here/$program.i" "lua5.4 $here/$program.lua" "mujs $here/$program.js" >/dev/null
  python3 - "$out/$program.json" "$program" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
ours, lua, mujs = (r["mean"] * 1000 for r in results)
print("%-8s %10.1f %10.1f %10.1f %12.2f %12.2f" % (sys.argv[2], ours, lua, mujs, ours / lua, ours / mujs))
PY
done
