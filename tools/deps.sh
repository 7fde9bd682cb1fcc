#!/usr/bin/env bash
# Installs what the build needs and the machine lacks, from Debian's packages.
# Quick when everything is there: it only looks.
#
#   tools/deps.sh          what the programs need (trelox-sky: ERFA, GeographicLib, CLI11)
#   tools/deps.sh test     also what the tests need
#   tools/deps.sh ci       also clang with sanitizers and libFuzzer
set -euo pipefail

level=${1:-build}
need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_file() { compgen -G "$1" >/dev/null; }

have_cmd cmake || need+=(cmake)
have_cmd g++ || need+=(g++)
have_cmd make || need+=(make)
# trelox-sky: ERFA, GeographicLib and CLI11; its pictures: cairo and nlohmann-json.
have_file /usr/include/erfa.h || need+=(liberfa-dev)
have_file /usr/include/GeographicLib/Geodesic.hpp || need+=(libgeographiclib-dev)
have_file /usr/include/CLI/CLI.hpp || need+=(libcli11-dev)
have_cmd pkg-config || need+=(pkg-config)
have_file /usr/include/cairo/cairo.h || need+=(libcairo2-dev)
have_file /usr/include/nlohmann/json.hpp || need+=(nlohmann-json3-dev)
if [ "$level" = test ] || [ "$level" = ci ]; then
  have_file /usr/include/gtest/gtest.h || need+=(libgtest-dev)
  have_cmd groff || need+=(groff-base)
  have_cmd xmllint || need+=(libxml2-utils)
  have_cmd pdfinfo || need+=(poppler-utils)
fi
if [ "$level" = ci ]; then
  have_cmd clang++ || need+=(clang)
  have_file '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' || need+=(libclang-rt-dev)
fi

[ "${#need[@]}" -eq 0 ] && exit 0
echo "tools/deps.sh: installing ${need[*]}" >&2
sudo=
if [ "$(id -u)" -ne 0 ]; then
  have_cmd sudo || { echo "tools/deps.sh: please install as root: ${need[*]}" >&2; exit 1; }
  sudo=sudo
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${need[@]}"
