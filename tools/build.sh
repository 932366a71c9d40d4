#!/usr/bin/env bash
# Configures and builds every build of the tree: native (ASan+UBSan), win64, win32 and fuzz.
# Usage: tools/build.sh [native|win64|win32|fuzz|bench]...   (no argument: the first four)
# bench: the native build without sanitizers, for build/bench/dalv_bench.
# DALV_TARGETS (optional): the targets to build instead of all (tools/run.sh builds the program alone).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(native win64 win32 fuzz)

for b in "${builds[@]}"; do
  dir="$root/build/$b"
  case "$b" in
    native) args=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc) ;;
    bench)  args=(-DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DDALV_NO_SANITIZERS=ON -DCMAKE_BUILD_TYPE=Release) ;;
    win64)  args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw64.cmake") ;;
    win32)  args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw32.cmake") ;;
    fuzz)   args=(-DDALV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
                  -DDALV_FUZZ_BUDGET="${DALV_FUZZ_BUDGET:-240}") ;;
    *) echo "build: unknown build '$b'" >&2; exit 2 ;;
  esac
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
  fi
  echo "build: $b"
  cmake --build "$dir" ${DALV_TARGETS:+--target $DALV_TARGETS}
done
