#!/usr/bin/env bash
# Builds the state fuzzer with clang (libFuzzer, AddressSanitizer, UBSan) in its own
# build folder and runs a bounded smoke over the committed seed corpus.
# Usage: scripts/fuzz-smoke.sh [extra libFuzzer flags, e.g. -runs=1000000]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
dir="${TALVE_FUZZ_BUILD_DIR:-$root/build/fuzz}"
jobs=${TALVE_JOBS:-$(nproc)}
cc=${TALVE_FUZZ_CC:-$(command -v clang-14 || command -v clang)}
cxx=${TALVE_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}

echo "[fuzz] building in $dir with $cxx"
mkdir -p "$dir"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DTALVE_SANITIZE=address,undefined -DTALVE_BUILD_FUZZ=ON \
  -DTALVE_BUILD_TESTS=OFF -DTALVE_BUILD_BENCH=OFF > "$dir/configure.log" 2>&1 \
  || { cat "$dir/configure.log"; exit 1; }
cmake --build "$dir" -j "$jobs" --target talve_state_fuzzer

# New inputs go to a scratch corpus, never into the committed seeds.
work="$dir/corpus"
mkdir -p "$work"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

# A per-input time limit turns a hang into a failure with its input kept as an artifact.
flags=(-runs=20000 -max_len=16384 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1)
"$dir/tests/fuzz/talve_state_fuzzer" "${flags[@]}" "$@" -artifact_prefix="$dir/" \
  "$work" "$root/tests/fuzz/corpus"
echo "[fuzz] smoke passed"
