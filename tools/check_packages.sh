#!/usr/bin/env bash
# Makes the packages (tools/package.sh) in a temporary directory and checks
# them: each holds its files, the programs are built for their machine, and
# the end-to-end tests of trelox pass against the trelox that each package
# ships: the amd64 one natively, the arm64 one under qemu-aarch64, the
# Windows one under Wine. The test programs themselves are built here.
#
#   tools/check_packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
src=$PWD

tools/deps.sh test
tools/deps.sh cross

work=$(mktemp -d "${TMPDIR:-/tmp}/trelox-check-packages-XXXXXX")
export WINEPREFIX=$work/wine WINEDEBUG=-all
# Wine's server directory and lintian's scratch files go under $work too,
# so that nothing of the check stays in the system's temporary directory.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
cleanup() {
  if [ -d "$WINEPREFIX" ]; then
    /usr/lib/wine/wineserver -k 2>/dev/null || wineserver -k 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
jobs=$(nproc 2>/dev/null || echo 2)
version=$(sed -n 's/^project(trelox VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

tools/package.sh "$work/dist"
dist=$work/dist

fail() {
  echo "check_packages.sh: $*" >&2
  exit 1
}

# Each Debian package: its files, its architecture, its libraries' packages,
# and programs stripped and built for that machine.
for arch in amd64 arm64; do
  deb=$dist/trelox_${version}_$arch.deb
  [ -f "$deb" ] || fail "no $deb"
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
  for f in ./usr/bin/trelox ./usr/bin/trelox-sky ./usr/bin/trelox-aim ./usr/share/man/man1/trelox.1.gz \
    ./usr/share/man/man1/trelox-sky.1.gz ./usr/share/man/man1/trelox-aim.1.gz ./usr/share/trelox/trelox.dat \
    ./usr/share/trelox/coastlines.txt ./usr/share/trelox/example.frm ./usr/share/trelox/example.toml ./usr/share/doc/trelox/copyright \
    ./usr/share/doc/trelox/changelog.gz; do
    grep -qx -- "$f" <<<"$listing" || fail "$deb lacks $f"
  done
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$deb is not for $arch"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc6 libstdc++6 liberfa1 libgeographiclib libgeos-c1 libdate-tz libtbb tzdata; do
    grep -q "$lib" <<<"$depends" || fail "$deb does not depend on $lib: $depends"
  done
  mkdir -p "$work/$arch"
  dpkg-deb -x "$deb" "$work/$arch"
  case $arch in
  amd64) machine='x86-64' ;;
  arm64) machine='ARM aarch64' ;;
  esac
  for program in trelox trelox-sky trelox-aim; do
    kind=$(file -b "$work/$arch/usr/bin/$program")
    grep -q "$machine" <<<"$kind" || fail "$arch $program is $kind"
    grep -q ', stripped' <<<"$kind" || fail "$arch $program is not stripped: $kind"
  done
  echo "check_packages.sh: $(basename "$deb") holds its files; Depends: $depends"
done

# The Windows zip: its files, README.txt in CR LF, and a trelox.exe that
# needs no DLL beyond Windows' own.
zip=$dist/trelox-$version-win64.zip
listing=$(unzip -Z1 "$zip")
for f in trelox/trelox.exe trelox/trelox.dat trelox/example.frm trelox/README.txt; do
  grep -qx -- "$f" <<<"$listing" || fail "$zip lacks $f"
done
unzip -q "$zip" -d "$work/win64"
readme=$work/win64/trelox/README.txt
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "README.txt has lines without CR LF"
grep -q 'trelox-sky' "$readme" || fail "README.txt does not say where trelox-sky is"
cmp -s data/trelox.dat "$work/win64/trelox/trelox.dat" || fail "the zip's trelox.dat differs"
dlls=$(x86_64-w64-mingw32-objdump -p "$work/win64/trelox/trelox.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
for dll in $dlls; do
  case $dll in
  KERNEL32.dll | msvcrt.dll | api-ms-win-*) ;;
  *) fail "trelox.exe needs $dll" ;;
  esac
done
echo "check_packages.sh: $(basename "$zip") holds its files; trelox.exe imports $dlls"

# trelox-sky and trelox-aim for arm64 start and find their libraries.
qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/arm64/usr/bin/trelox-sky" --version
qemu-aarch64 -L /usr/aarch64-linux-gnu "$work/arm64/usr/bin/trelox-aim" --version

# The end-to-end tests of trelox against each shipped trelox.
# tested NAME [cmake options]
tested() {
  local name=$1
  shift
  cmake -S "$src" -B "$work/test-$name" -DTRELOX_BENCH=OFF "$@" >"$work/test-$name.log" 2>&1 &&
    cmake --build "$work/test-$name" -j"$jobs" --target trelox_tests >>"$work/test-$name.log" 2>&1 ||
    { cat "$work/test-$name.log"; fail "the tests for $name do not build"; }
  echo "== end-to-end tests of trelox, $name"
  ctest --test-dir "$work/test-$name" -L trelox -j"$jobs" --output-on-failure
}
tested amd64 -DCMAKE_INSTALL_PREFIX=/usr -DTRELOX_TEST_BINARY="$work/amd64/usr/bin/trelox"
tested arm64 -DCMAKE_INSTALL_PREFIX=/usr -DTRELOX_TEST_BINARY="$work/arm64/usr/bin/trelox" \
  "-DTRELOX_TEST_RUNNER=qemu-aarch64;-L;/usr/aarch64-linux-gnu"
# Wine makes its prefix once, before the tests' time limits count.
if [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; else wine=wine64; fi
"$wine" wineboot -i >/dev/null 2>&1
tested win64 -DTRELOX_DATA_DIR=C:/trelox -DTRELOX_TEST_BINARY="$work/win64/trelox/trelox.exe" \
  -DTRELOX_TEST_RUNNER="$wine" -DTRELOX_TEST_WINDOWS_BUILD=ON
