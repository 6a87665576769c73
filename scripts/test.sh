#!/usr/bin/env bash
# Builds everything and runs every test: unit, GUI (on a virtual display) and
# host tests that load the built plug-ins.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TALVE_BUILD_DIR:-$root/build/test}"
jobs=$(nproc)

bash "$root/scripts/setup.sh"

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs"

# A real host's scan must find the plug-in.
lv2_dir="$build/plugin/TALVE_artefacts/Release/LV2"
if ! LV2_PATH="$lv2_dir" lv2ls | grep -qx 'urn:zuvrik:talve'; then
  echo "lv2ls does not list urn:zuvrik:talve in $lv2_dir" >&2
  exit 1
fi
echo "lv2ls lists urn:zuvrik:talve"

# A short fuzzing pass over everything that reads state from outside.
bash "$root/scripts/fuzz-smoke.sh" -runs="${TALVE_FUZZ_RUNS:-5000}"

# The test summary closes the run. One test at a time: the windows of test processes
# running side by side would take the one keyboard focus of the shared display from
# each other.
bash "$root/scripts/with-display.sh" \
  ctest --test-dir "$build" --output-on-failure --timeout 600

