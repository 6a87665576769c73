#!/usr/bin/env bash
# Builds the unit tests with AddressSanitizer + UndefinedBehaviorSanitizer and with
# ThreadSanitizer, each in its own build folder, and runs them. It also builds the LV2
# plug-in with the same sanitizer and runs the host life test on it: a lilv host,
# itself built with the sanitizer, that loads the instrumented LV2 and drives it from a
# DAW's threads. Any sanitizer report fails the run.
# Usage: scripts/sanitize.sh [address|thread]  (default: both)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TALVE_JOBS:-$(nproc)}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}

# One line per test binary run, printed at the end (also when a run fails).
summary=()

print_summary() {
  local line
  for line in "${summary[@]}"; do
    echo "[sanitize] $line"
  done
}
trap print_summary EXIT

# Runs a GoogleTest binary, keeping its output in a log, and records how many of its
# tests ran, passed and were skipped.
run_gtest() {
  local label=$1 log=$2
  shift 2
  local status=0
  "$@" --gtest_brief=1 2>&1 | tee "$log" || status=$?
  local ran passed skipped
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$log" | tail -n 1)
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n 1)
  skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}[,.].*/\1/p' "$log" | tail -n 1)
  local line
  if [ -n "$ran" ]; then
    line="$label: $ran tests ran, ${passed:-0} passed, ${skipped:-0} skipped"
  else
    line="$label: stopped before its summary"
  fi
  [ "$status" -eq 0 ] || line="$line; FAILED with status $status (see $log)"
  summary+=("$line")
  return "$status"
}

run_tests() {
  local label=$1 log=$2 binary=$3
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run > /dev/null; then
    run_gtest "$label" "$log" bash "$root/scripts/with-display.sh" "$binary"
  else
    run_gtest "$label" "$log" "$binary"
  fi
}

build_and_run() {
  local name=$1 sanitizers=$2
  local dir="$root/build/$name"
  echo "[sanitize] $sanitizers in $dir"
  mkdir -p "$dir"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALVE_SANITIZE="$sanitizers" -DTALVE_BUILD_BENCH=OFF > "$dir/configure.log" 2>&1 \
    || { cat "$dir/configure.log"; exit 1; }
  cmake --build "$dir" -j "$jobs" --target talve_tests talve_lv2_life_tests
  run_tests "$sanitizers, unit tests" "$dir/unit-tests.log" "$dir/tests/talve_tests"
  # The plug-in keeps its presets below HOME; the folder goes whether the run passes or not.
  local home status=0
  home=$(mktemp -d)
  HOME=$home run_gtest "$sanitizers, host life tests" "$dir/host-life-tests.log" \
    "$dir/tests/host/talve_lv2_life_tests" || status=$?
  rm -rf "$home"
  return "$status"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

case "${1:-both}" in
  address) build_and_run asan address,undefined ;;
  thread) build_and_run tsan thread ;;
  both)
    build_and_run asan address,undefined
    build_and_run tsan thread
    ;;
  *) echo "usage: $0 [address|thread]" >&2; exit 2 ;;
esac
echo "[sanitize] no sanitizer reports"
