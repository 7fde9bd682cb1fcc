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

[ "${#need[@]}" -eq 0 ] && exit 0
echo "tools/deps.sh: installing ${need[*]}" >&2
sudo=
if [ "$(id -u)" -ne 0 ]; then
  have_cmd sudo || { echo "tools/deps.sh: please install as root: ${need[*]}" >&2; exit 1; }
  sudo=sudo
fi
case " ${need[*]}" in
*:arm64*)
  dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64
  ;;
esac
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
