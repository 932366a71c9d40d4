#!/usr/bin/env bash
# Sets up, builds every build and runs every test: native under ASan/UBSan, the Windows programs
# under Wine (GUI tests on an Xvfb display started here), the win32 checks and the fuzz targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Seconds each step took, printed last so that a run's log shows where its time went.
times=()
timed() {
  local label="$1" start=$SECONDS
  shift
  "$@"
  times+=("$label $((SECONDS - start))s")
}
timed setup "$root/tools/setup.sh"
for b in native win64 win32 fuzz; do timed "build-$b" "$root/tools/build.sh" "$b"; done
source "$root/tools/wine_env.sh"

xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT

# One X display for the GUI tests, on the first free display number (from DALV_XVFB_FROM, default 90).
n=${DALV_XVFB_FROM:-90}
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n"

# Keep one wineserver alive for the whole run: each Windows program then starts in a fraction of a second.
wineserver -p
# Start Wine's own services now, detached from our output: started by the first test program they
# would inherit its pipe and keep ctest waiting for it to close.
wine wineboot </dev/null >/dev/null 2>&1 || true
# Without a window manager on the test display, Wine's X11 driver waits two seconds whenever a
# window that was once active is hidden: the GUI test program's windows stay unmanaged.
for exe in gui_tests.exe app_tests.exe; do
  wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$exe\\X11 Driver" /v Managed /d N /f \
    </dev/null >/dev/null 2>&1 || true
done
failed=0
for b in native win64 win32 fuzz; do
  echo "== ctest $b"
  # Native programs and fuzz targets are independent: run them side by side. The Windows programs
  # share one display and one wineserver, so they run one at a time.
  jobs=1; [ "$b" = native ] || [ "$b" = fuzz ] && jobs=$(nproc)
  start=$SECONDS
  (cd "$root/build/$b" && ctest --output-on-failure -j "$jobs") || failed=1
  times+=("test-$b $((SECONDS - start))s")
done
echo "== times: ${times[*]}; total ${SECONDS}s"
exit $failed
