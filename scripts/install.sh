#!/usr/bin/env bash
# Builds the release plug-in and installs it for the current user:
# VST3 into ~/.vst3, LV2 into ~/.lv2; prints where the Standalone is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TALVE_BUILD_DIR:-$root/build/release}"

bash "$root/scripts/setup.sh"

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTALVE_BUILD_TESTS=OFF -DTALVE_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"

artefacts="$build/plugin/TALVE_artefacts/Release"
install_bundle() {
  local from=$1 to=$2
  mkdir -p "$(dirname "$to")"
  rm -rf "$to"
  cp -R "$from" "$to"
  echo "installed $to"
}
install_bundle "$artefacts/VST3/TALVE.vst3" "$HOME/.vst3/TALVE.vst3"
install_bundle "$artefacts/LV2/TALVE.lv2" "$HOME/.lv2/TALVE.lv2"
echo "Standalone: $artefacts/Standalone/TALVE"
