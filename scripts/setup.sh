#!/usr/bin/env bash
# Prepares a Debian bookworm machine to build and test TALVE.
# Installs the build packages from bookworm and builds JUCE 8.0.6 from Debian's
# source package, with the patches in scripts/patches applied, into a prefix once
# per machine. Safe to run again: finished steps are skipped. Must run as root.
#
# The prefix is rebuilt when its stamp (the names and checksums of the patch set it
# was built with) differs from scripts/patches, or when a patch does not show as
# applied in its modules. The rebuild happens in a sibling folder that replaces the
# prefix with one atomic rename, so builds against the prefix never see half of it.
#
# It also installs two other makers' LV2 plug-ins that the side-by-side benchmark
# runs next to TALVE.
set -euo pipefail

JUCE_VERSION=8.0.6
JUCE_DEB_VERSION=8.0.6+ds-2
JUCE_PREFIX=${TALVE_JUCE_PREFIX:-/opt/juce-$JUCE_VERSION}
SRC_LIST=/etc/apt/sources.list.d/talve-juce-src.sources
PIN_FILE=/etc/apt/preferences.d/talve-bookworm-only
PATCH_DIR=$(cd "$(dirname "$0")" && pwd)/patches
STAMP_NAME=.talve-juce-patches
LOCK_FILE=/var/lock/talve-juce-setup.lock

say() { echo "[setup] $*"; }

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config dpkg-dev patch
  clang libclang-rt-14-dev
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libpng-dev libjpeg-dev zlib1g-dev
  libgtest-dev libgmock-dev googletest
  lv2-dev liblilv-dev lilv-utils
  xvfb xauth x11-utils xdotool openbox
  python3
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

# The patch set as the stamp records it: one "checksum  name" line per patch.
patch_set() {
  (cd "$PATCH_DIR" && find . -maxdepth 1 -name '*.patch' -printf '%f\n' | LC_ALL=C sort | xargs -r sha256sum)
}

# True when the prefix holds JUCE $JUCE_VERSION built with today's patch set.
juce_ready() {
  local prefix=$1
  local modules="$prefix/include/JUCE-$JUCE_VERSION/modules"
  [ -x "$prefix/bin/JUCE-$JUCE_VERSION/juceaide" ] &&
    grep -q 'include/JUCE-'"$JUCE_VERSION"'/modules' "$prefix/lib/cmake/JUCE-$JUCE_VERSION/JUCEConfig.cmake" 2>/dev/null &&
    grep -Eq 'JUCE_MAJOR_VERSION +8' "$modules/juce_core/system/juce_StandardHeader.h" 2>/dev/null &&
    [ "$(cat "$prefix/$STAMP_NAME" 2>/dev/null)" = "$(patch_set)" ] &&
    patches_applied "$(dirname "$modules")"
}

# Every patch must reverse cleanly: that is, it is in the tree.
patches_applied() {
  local tree=$1 p
  for p in "$PATCH_DIR"/*.patch; do
    [ -e "$p" ] || continue
    patch -R --dry-run -p1 -s -f -d "$tree" < "$p" >/dev/null || return 1
  done
}

# Replaces target by the folder new in one step: renameat2 with RENAME_EXCHANGE
# swaps the two names atomically; new then names the old prefix.
swap_into_place() {
  local new=$1 target=$2
  if [ ! -e "$target" ]; then
    mv -T "$new" "$target"
    return
  fi
  /usr/bin/python3 - "$new" "$target" <<'PY'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
if libc.renameat2(AT_FDCWD, os.fsencode(sys.argv[1]), AT_FDCWD, os.fsencode(sys.argv[2]), RENAME_EXCHANGE) != 0:
    sys.exit("renameat2: " + os.strerror(ctypes.get_errno()))
PY
}

build_juce() {
  # One setup at a time may build the prefix.
  exec 9>"$LOCK_FILE"
  flock 9
  if juce_ready "$JUCE_PREFIX"; then
    say "JUCE $JUCE_VERSION already in $JUCE_PREFIX"
    return 0
  fi
  local stage
  stage="$(dirname "$JUCE_PREFIX")/.$(basename "$JUCE_PREFIX").stage"
  local src="$stage/src"
  rm -rf "$stage"
  mkdir -p "$src"
  say "fetching the JUCE $JUCE_DEB_VERSION source package"
  (cd "$src" && apt-get source -qq "juce=$JUCE_DEB_VERSION")
  local tree
  tree=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'juce-*' | head -n 1)
  [ -n "$tree" ] || { echo "[setup] juce source tree not found" >&2; exit 1; }
  # Debian's patch points CMake at /usr/share/juce/modules, which is JUCE 7 here.
  say "reverting debian_cmake.patch"
  (cd "$tree" && patch -R -p1 -s < debian/patches/debian_cmake.patch)
  local p
  for p in "$PATCH_DIR"/*.patch; do
    [ -e "$p" ] || continue
    say "applying $(basename "$p")"
    patch -p1 -s -f -d "$tree" < "$p"
  done
  say "building JUCE in $stage"
  cmake -S "$tree" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DJUCE_BUILD_EXTRAS=OFF -DJUCE_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$src/build" -j "${TALVE_JOBS:-4}"
  cmake --install "$src/build" >/dev/null
  patch_set > "$stage/$STAMP_NAME"
  juce_ready "$stage" || { echo "[setup] JUCE install check failed in $stage" >&2; exit 1; }
  say "swapping the new build into $JUCE_PREFIX"
  swap_into_place "$stage" "$JUCE_PREFIX"
  rm -rf "$stage"
  juce_ready "$JUCE_PREFIX" || { echo "[setup] JUCE install check failed" >&2; exit 1; }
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
