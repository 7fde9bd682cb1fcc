#!/usr/bin/env bash
# Installs what the build needs and the machine lacks, from Debian's packages.
# Quick when everything is there: it only looks.
#
#   tools/deps.sh          what the programs need (trelox-sky: ERFA, GeographicLib, CLI11, GEOS)
#   tools/deps.sh test     also what the tests need
#   tools/deps.sh ci       also clang with sanitizers and libFuzzer
#   tools/deps.sh package  what tools/package.sh needs beyond the build: the
#                          arm64 and MinGW-w64 cross compilers, the arm64
#                          libraries (Debian multiarch), dpkg-dev, lintian, unzip
#   tools/deps.sh cross    also what runs the cross builds: qemu-user, Wine
#   tools/deps.sh web      what tools/web.sh needs: Emscripten, node, npm, dpkg-dev,
#                          Chromium (the page's tests),
#                          and the Debian source packages of ERFA, GeographicLib,
#                          GEOS and date/tz of the versions the native build
#                          links, fetched into TRELOX_WEB_CACHE (default
#                          ~/.cache/trelox-web/src); enables the source entries
#                          of the configured Debian sources where none are
set -euo pipefail

level=${1:-build}
need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_file() { compgen -G "$1" >/dev/null; }

have_cmd cmake || need+=(cmake)
have_cmd g++ || need+=(g++)
have_cmd make || need+=(make)
# trelox-sky: ERFA, GeographicLib, CLI11 and GEOS; its pictures: cairo and nlohmann-json.
have_file /usr/include/erfa.h || need+=(liberfa-dev)
have_file /usr/include/GeographicLib/Geodesic.hpp || need+=(libgeographiclib-dev)
have_file /usr/include/CLI/CLI.hpp || need+=(libcli11-dev)
have_file /usr/include/geos_c.h || need+=(libgeos-dev)
have_cmd pkg-config || need+=(pkg-config)
have_file /usr/include/cairo/cairo.h || need+=(libcairo2-dev)
have_file /usr/include/nlohmann/json.hpp || need+=(nlohmann-json3-dev)
# Campaign files (toml++), local clock times (date/tz over the system's zone
# database) and trelox-aim's parallel search (oneTBB).
have_file /usr/include/toml++/toml.h || need+=(libtomlplusplus-dev)
have_file /usr/include/date/tz.h || need+=(libhowardhinnant-date-dev)
have_file /usr/share/zoneinfo/Europe/Amsterdam || need+=(tzdata)
have_file /usr/include/tbb/tbb.h || need+=(libtbb-dev)
# The maps' coastlines, made at build time from an npm package.
have_cmd npm || need+=(npm)
have_cmd python3 || need+=(python3)
if [ "$level" = test ] || [ "$level" = ci ]; then
  have_file /usr/include/gtest/gtest.h || need+=(libgtest-dev)
  have_cmd groff || need+=(groff-base)
  have_cmd python3 || need+=(python3)
  have_cmd xmllint || need+=(libxml2-utils)
  have_cmd pdfinfo || need+=(poppler-utils)
fi
if [ "$level" = ci ]; then
  have_cmd clang++ || need+=(clang)
  have_file '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' || need+=(libclang-rt-dev)
fi

if [ "$level" = web ]; then
  have_cmd emcc || need+=(emscripten)
  have_cmd node || need+=(nodejs)
  have_cmd dpkg-source || need+=(dpkg-dev)
  # The page's npm packages and its tests in a headless browser.
  have_cmd npm || need+=(npm)
  have_cmd chromium || need+=(chromium)
fi

if [ "$level" = package ] || [ "$level" = cross ]; then
  have_cmd aarch64-linux-gnu-g++ || need+=(g++-aarch64-linux-gnu)
  have_cmd x86_64-w64-mingw32-g++ || need+=(g++-mingw-w64-x86-64)
  have_cmd dpkg-shlibdeps || need+=(dpkg-dev)
  have_cmd file || need+=(file)
  have_cmd lintian || need+=(lintian)
  have_cmd unzip || need+=(unzip)
  # trelox-sky for arm64 links Debian's arm64 libraries. GeographicLib's and
  # GEOS's -dev packages do not install beside the build machine's: their
  # headers serve both, and the arm64 build links the libraries themselves.
  arm=/usr/lib/aarch64-linux-gnu
  have_file "$arm/liberfa.so" || need+=(liberfa-dev:arm64)
  have_file "$arm/libcairo.so" || need+=(libcairo2-dev:arm64)
  have_file "$arm/libtomlplusplus.so" || need+=(libtomlplusplus-dev:arm64)
  have_file "$arm/libdate-tz.so" || need+=(libhowardhinnant-date-dev:arm64)
  have_file "$arm/libtbb.so" || need+=(libtbb-dev:arm64)
  if ! have_file "$arm/libGeographicLib.so*"; then
    geographiclib=$(dpkg-query -W -f='${Depends}' libgeographiclib-dev 2>/dev/null |
      grep -o 'libgeographiclib[0-9]*' | head -n 1) || true
    need+=("${geographiclib:-libgeographiclib23}:arm64")
  fi
  if ! have_file "$arm/libgeos_c.so*"; then
    geos=$(dpkg-query -W -f='${Depends}' libgeos-dev 2>/dev/null |
      grep -o 'libgeos-c1v[0-9]*' | head -n 1) || true
    need+=("${geos:-libgeos-c1v5}:arm64")
  fi
fi
if [ "$level" = cross ]; then
  have_cmd qemu-aarch64 || need+=(qemu-user)
  have_file /usr/lib/wine/wine64 || have_cmd wine64 || need+=(wine64)
fi

sudo=
if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
fi
if [ "${#need[@]}" -gt 0 ]; then
  echo "tools/deps.sh: installing ${need[*]}" >&2
  if [ -n "$sudo" ] && ! have_cmd sudo; then
    echo "tools/deps.sh: please install as root: ${need[*]}" >&2
    exit 1
  fi
  case " ${need[*]}" in
  *:arm64*)
    dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
    ;;
  esac
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
fi

# The maps' coastlines: the build converts Natural Earth's countries as the
# npm package world-atlas distributes them, installed here once, outside the
# tree, as data/package-lock.json pins it.
data=$(cd "$(dirname "$0")/../data" && pwd)
atlas=${TRELOX_MAP_DATA:-${XDG_CACHE_HOME:-$HOME/.cache}/trelox-map-data}
if ! cmp -s "$data/package-lock.json" "$atlas/package-lock.json" ||
  [ ! -f "$atlas/node_modules/world-atlas/countries-50m.json" ]; then
  echo "tools/deps.sh: the map data (world-atlas) into $atlas" >&2
  mkdir -p "$atlas"
  cp "$data/package.json" "$data/package-lock.json" "$atlas/"
  (cd "$atlas" && npm ci --no-audit --no-fund >&2)
fi
[ "$level" = web ] || exit 0

# The web build compiles the libraries the native build links from Debian's
# own sources of the same versions: the source package and version of each
# installed -dev package.
sources=()
for dev in liberfa-dev libgeographiclib-dev libgeos-dev libhowardhinnant-date-dev; do
  src=$(dpkg-query -W -f='${source:Package}=${source:Version}\n' "$dev" 2>/dev/null | head -n 1) ||
    true
  [ -n "$src" ] || { echo "tools/deps.sh: $dev is not installed (run tools/deps.sh first)" >&2; exit 1; }
  sources+=("$src")
done

# Source entries: where apt knows no source package of these versions, a
# deb-src copy of every configured binary entry (deb822 stanzas and
# one-line entries alike), so the sources come from the same archives.
known_sources() {
  local src
  for src in "${sources[@]}"; do
    apt-cache showsrc --only-source "${src%%=*}" 2>/dev/null |
      grep -qx "Version: ${src#*=}" || return 1
  done
}
if ! known_sources; then
  lists=/etc/apt/sources.list.d
  stanzas=$(for f in "$lists"/*.sources; do
    [ -f "$f" ] || continue
    [ "$f" = "$lists/trelox-deb-src.sources" ] && continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*[ \t]deb([ \t]|$|\n)/ && !/(^|\n)Enabled:[ \t]*no/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' \
      "$f"
  done)
  lines=$(cat /etc/apt/sources.list "$lists"/*.list 2>/dev/null |
    sed -n 's/^[ \t]*deb[ \t]/deb-src /p') || true
  [ -n "$stanzas$lines" ] || { echo "tools/deps.sh: no Debian sources configured in /etc/apt" >&2; exit 1; }
  if [ -n "$stanzas" ]; then
    printf '%s\n' "$stanzas" | $sudo tee "$lists/trelox-deb-src.sources" >/dev/null
  fi
  if [ -n "$lines" ]; then
    printf '%s\n' "$lines" | $sudo tee "$lists/trelox-deb-src.list" >/dev/null
  fi
  $sudo apt-get update
fi

# The source packages, fetched once into the cache and unpacked there with
# Debian's patches applied.
cache=${TRELOX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trelox-web}
mkdir -p "$cache/src"
for src in "${sources[@]}"; do
  name=${src%%=*} version=${src#*=}
  [ -f "$cache/src/$name-$version.unpacked" ] && continue
  (cd "$cache/src" && apt-get source --download-only "$src" &&
    rm -rf "$name-$version" &&
    dpkg-source -x "${name}_${version#*:}.dsc" "$name-$version")
  touch "$cache/src/$name-$version.unpacked"
done
echo "tools/deps.sh: sources in $cache/src" >&2
