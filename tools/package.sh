#!/usr/bin/env bash
# Makes the packages into DIR (default ./dist):
#   trelox_<version>_amd64.deb   Debian, PC (both programs)
#   trelox_<version>_arm64.deb   Debian, Raspberry Pi and other arm64 (cross-built)
#   trelox-<version>-win64.zip   Windows: a static trelox.exe (MinGW-w64 cross build)
#
#   tools/package.sh [DIR]
#
# Installs what is missing (tools/deps.sh package), builds in a temporary
# directory that it removes, and checks each .deb with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD
out=${1:-dist}
mkdir -p "$out"
out=$(cd "$out" && pwd)

tools/deps.sh package

work=$(mktemp -d "${TMPDIR:-/tmp}/trelox-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
jobs=$(nproc 2>/dev/null || echo 2)
version=$(sed -n 's/^project(trelox VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "package.sh: no version in CMakeLists.txt" >&2; exit 1; }

# The Debian builds are hardened as Debian's own packages are.
deb_flags=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTRELOX_TESTS=OFF -DTRELOX_BENCH=OFF
  "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 -fstack-protector-strong"
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now")
# The web page goes into both, under /usr/share/trelox/web, where
# tools/web.sh build has made it.
if [ -f "$src/build-web/page/index.html" ]; then
  deb_flags+=(-DTRELOX_WEB_PAGE="$src/build-web/page")
fi

# deb ARCH [cmake options]: builds for ARCH and makes its package.
deb() {
  local arch=$1
  shift
  local log=$work/$arch.log
  { cmake -S "$src" -B "$work/$arch" "${deb_flags[@]}" "$@" &&
    cmake --build "$work/$arch" -j"$jobs" &&
    (cd "$work/$arch" && cpack -G DEB); } >"$log" 2>&1 || { cat "$log"; exit 1; }
  cp "$work/$arch/trelox_${version}_$arch.deb" "$out/"
  echo "package.sh: $out/trelox_${version}_$arch.deb"
}

deb amd64

# GeographicLib and GEOS for arm64: the libraries themselves when their -dev
# packages are not there for that architecture (tools/deps.sh).
arm=/usr/lib/aarch64-linux-gnu
geographiclib=$arm/libGeographicLib.so
[ -e "$geographiclib" ] || geographiclib=$(compgen -G "$arm/libGeographicLib.so.*[0-9]" | sort | head -n 1)
geos=$arm/libgeos_c.so
[ -e "$geos" ] || geos=$(compgen -G "$arm/libgeos_c.so.*[0-9]" | sort | head -n 1)
deb arm64 -DCMAKE_TOOLCHAIN_FILE="$src/cmake/aarch64-linux-gnu.cmake" \
  -DGEOGRAPHICLIB_LIBRARY="$geographiclib" -DGEOS_C_LIBRARY="$geos"

# Windows: trelox.exe, the catalogue, the example setup and README.txt (CR LF)
# in one folder trelox, meant to be unzipped into C:\ (the programs' messages
# name C:/trelox as where the catalogue is).
{ cmake -S "$src" -B "$work/win64" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTRELOX_TESTS=OFF -DTRELOX_BENCH=OFF -DTRELOX_DATA_DIR=C:/trelox &&
  cmake --build "$work/win64" -j"$jobs" --target trelox; } >"$work/win64.log" 2>&1 ||
  { cat "$work/win64.log"; exit 1; }
zipdir=$work/zip/trelox
mkdir -p "$zipdir"
x86_64-w64-mingw32-strip -o "$zipdir/trelox.exe" "$work/win64/trelox.exe"
cp data/trelox.dat data/example.frm "$zipdir/"
sed -e "s/@PROJECT_VERSION@/$version/" -e 's/$/\r/' packaging/README-windows.txt >"$zipdir/README.txt"
zip=trelox-$version-win64.zip
rm -f "$out/$zip"
(cd "$work/zip" && cmake -E tar cf "$out/$zip" --format=zip trelox)
echo "package.sh: $out/$zip"

echo "package.sh: lintian"
findings=$(lintian "$out/trelox_${version}_amd64.deb" "$out/trelox_${version}_arm64.deb" 2>&1 |
  grep -v 'running with root privileges' || true)
[ -z "$findings" ] || echo "$findings"
if grep -q '^E:' <<<"$findings"; then
  echo "package.sh: lintian found errors" >&2
  exit 1
fi
