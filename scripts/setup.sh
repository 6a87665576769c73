#!/usr/bin/env bash
# Prepares a Debian bookworm machine to build and test TALVE.
# Installs the build packages from bookworm (and two other makers' LV2 plug-ins
# that the side-by-side benchmark runs next to TALVE) and builds JUCE 8.0.6 from Debian's
# source package into a prefix once per machine. Safe to run again: finished
# steps are skipped. Must run as root.
set -euo pipefail

JUCE_VERSION=8.0.6
JUCE_DEB_VERSION=8.0.6+ds-2
JUCE_PREFIX=${TALVE_JUCE_PREFIX:-/opt/juce-$JUCE_VERSION}
SRC_LIST=/etc/apt/sources.list.d/talve-juce-src.sources
PIN_FILE=/etc/apt/preferences.d/talve-bookworm-only

say() { echo "[setup] $*"; }

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config dpkg-dev patch
  clang libclang-rt-14-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest
  lv2-dev liblilv-dev lilv-utils
  xvfb xauth
  calf-plugins mda-lv2
)

if [ "$(id -u)" -ne 0 ]; then
  # It installs packages: ask for root once, when sudo is there.
  if command -v sudo >/dev/null 2>&1; then
    exec sudo --preserve-env=TALVE_JUCE_PREFIX bash "$0" "$@"
  fi
  echo "[setup] must run as root (it installs packages)" >&2
  exit 1
fi

add_juce_source_entry() {
  # Reuse the address and keyring of the machine's own bookworm entry.
  local own=/etc/apt/sources.list.d/debian.sources
  [ -f "$SRC_LIST" ] && return 0
  [ -f "$own" ] || { echo "[setup] $own not found" >&2; exit 1; }
  local uri key
  uri=$(awk '/^URIs:/{u=$2} /^Suites:/{ if ($0 ~ /bookworm( |$)/) {print u; exit} }' "$own")
  key=$(awk '/^Suites:/{s=$0} /^Signed-By:/{ if (s ~ /bookworm( |$)/) {print $2; exit} }' "$own")
  [ -n "$uri" ] || { echo "[setup] no bookworm entry in $own" >&2; exit 1; }
  say "adding source-only entry for trixie (JUCE $JUCE_VERSION source)"
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: trixie"
    echo "Components: main"
    [ -n "$key" ] && echo "Signed-By: $key"
  } > "$SRC_LIST"
  # Binary packages only ever come from bookworm.
  printf 'Package: *\nPin: release n=trixie\nPin-Priority: 100\n\nPackage: *\nPin: release n=sid\nPin-Priority: 100\n' > "$PIN_FILE"
  APT_UPDATED=0
}

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ "${APT_UPDATED:-1}" -eq 0 ] || [ ${#missing[@]} -gt 0 ]; then
    say "apt-get update"
    apt-get update -qq
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
      "${missing[@]}"
  fi
}

JUCE_MODULES="$JUCE_PREFIX/include/JUCE-$JUCE_VERSION/modules"

juce_ready() {
  [ -x "$JUCE_PREFIX/bin/JUCE-$JUCE_VERSION/juceaide" ] &&
    grep -q 'include/JUCE-'"$JUCE_VERSION"'/modules' "$JUCE_PREFIX/lib/cmake/JUCE-$JUCE_VERSION/JUCEConfig.cmake" 2>/dev/null &&
    grep -Eq 'JUCE_MAJOR_VERSION +8' "$JUCE_MODULES/juce_core/system/juce_StandardHeader.h" 2>/dev/null
}

build_juce() {
  if juce_ready; then
    say "JUCE $JUCE_VERSION already in $JUCE_PREFIX"
    return 0
  fi
  local src="$JUCE_PREFIX/src"
  rm -rf "$src"
  mkdir -p "$src"
  say "fetching the JUCE $JUCE_DEB_VERSION source package"
  (cd "$src" && apt-get source -qq "juce=$JUCE_DEB_VERSION")
  local tree
  tree=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'juce-*' | head -n 1)
  [ -n "$tree" ] || { echo "[setup] juce source tree not found" >&2; exit 1; }
  # Debian's patch points CMake at /usr/share/juce/modules, which is JUCE 7 here.
  say "reverting debian_cmake.patch"
  (cd "$tree" && patch -R -p1 -s < debian/patches/debian_cmake.patch)
  say "building JUCE into $JUCE_PREFIX"
  cmake -S "$tree" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$JUCE_PREFIX" -DJUCE_BUILD_EXTRAS=OFF -DJUCE_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$src/build"
  cmake --install "$src/build" >/dev/null
  juce_ready || { echo "[setup] JUCE install check failed" >&2; exit 1; }
}

check_juce() {
  "$JUCE_PREFIX/bin/JUCE-$JUCE_VERSION/juceaide" version >/dev/null ||
    { echo "[setup] juceaide does not run" >&2; exit 1; }
  say "JUCE $JUCE_VERSION ready in $JUCE_PREFIX"
}

add_juce_source_entry
install_packages
build_juce
check_juce
