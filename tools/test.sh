#!/usr/bin/env bash
# Sets up, builds every build and runs every test: native under ASan/UBSan, the Windows programs
# under Wine (GUI tests on Xvfb displays started here), the win32 checks and the fuzz targets; the
# benchmark and timed-run programs are built and the benchmarks listed, never timed.
# The Windows programs run in Wine prefixes of the tests' own (copies of
# $DALV_TEST_WINEPREFIX, default ~/.cache/dalv2023/wine-tests), never in the one tools/run.sh uses:
# a program the user has open goes on running.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
test_prefix="${DALV_TEST_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/dalv2023/wine-tests}"
# Seconds each step took, printed last so that a run's log shows where its time went.
times=()
timed() {
  local label="$1" start=$SECONDS
  shift
  "$@"
  times+=("$label $((SECONDS - start))s")
}
timed setup env DALV_WINEPREFIX="$test_prefix" "$root/tools/setup.sh"
for b in native win64 win32 fuzz; do timed "build-$b" "$root/tools/build.sh" "$b"; done
# The benchmarks and the timed runs are built (not timed: that is done by hand) so that a change
# that breaks one fails here: the bench build's programs, and the Windows build's timed runs.
timed build-bench env DALV_TARGETS="dalv_bench dalv_ratios dalv_script_run" "$root/tools/build.sh" bench
timed build-ratios cmake --build "$root/build/win64" --target ratios

# Runs the win64 ctest entries a ctest selection names (-R or -E with a pattern) in a Wine session
# of their own: a fresh copy of the test prefix, its own server and its own display (with the
# session's options: --window-manager for one with a window manager). Output goes to the log file.
# The copy's name is unique to this run, so two test runs of one user side by side never remove
# each other's prefixes; it goes when the group ends.
run_wine_group() {
  local name="$1" select="$2" pattern="$3" log="$4" session="${5:-}"
  (
    DALV_WINEPREFIX="$(mktemp -d "$test_prefix-$name.XXXXXX")"
    export DALV_WINEPREFIX
    cp -a "$test_prefix/." "$DALV_WINEPREFIX"
    source "$root/tools/wine_env.sh"
    source "$root/tools/wine_session.sh"
    trap 'end_wine_session; rm -rf "$DALV_WINEPREFIX"' EXIT
    start_wine_session $session
    cd "$root/build/win64" && ctest --output-on-failure "$select" "$pattern"
  ) >"$log" 2>&1
}

failed=0
for b in native win64 win32 fuzz; do
  echo "== ctest $b"
  start=$SECONDS
  if [ "$b" = win64 ]; then
    # The Windows programs spend most of their time waiting on windows: four sessions side by
    # side, the two halves of the app tests, everything else, and the program tests of the
    # keyboard's ways between programs once more under a window manager, as a desktop runs them.
    groups=(app0 -R '^app_tests_win64_0$' '' app1 -R '^app_tests_win64_1$' ''
            rest -E '^(app_tests_win64_|program_tests_wm_win64$)' ''
            wm -R '^program_tests_wm_win64$' --window-manager)
    pids=() logs=()
    for ((i = 0; i < ${#groups[@]}; i += 4)); do
      log="$root/build/win64/ctest-${groups[i]}.log"
      run_wine_group "${groups[i]}" "${groups[i + 1]}" "${groups[i + 2]}" "$log" "${groups[i + 3]}" &
      pids+=($!) logs+=("$log")
    done
    for i in "${!pids[@]}"; do
      wait "${pids[i]}" || failed=1
      cat "${logs[i]}"
    done
  else
    # Native programs and fuzz targets are independent: run them side by side.
    jobs=1; [ "$b" = native ] || [ "$b" = fuzz ] && jobs=$(nproc)
    (cd "$root/build/$b" && ctest --output-on-failure -j "$jobs") || failed=1
  fi
  times+=("test-$b $((SECONDS - start))s")
done
# The benchmark program starts and names its benchmarks, none of them timed.
echo "== bench"
"$root/build/bench/dalv_bench" --benchmark_list_tests >"$root/build/bench/benchmarks.txt" || failed=1
echo "$(wc -l <"$root/build/bench/benchmarks.txt") benchmarks listed"
echo "== times: ${times[*]}; total ${SECONDS}s"
exit $failed
