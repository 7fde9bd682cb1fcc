#!/usr/bin/env bash
# Builds the web page: the engine (trelox-sky's and trelox-aim's runs) as
# WebAssembly with Emscripten, beside the page's own files.
#
#   tools/web.sh build        the libraries for WebAssembly (once per version,
#                             in TRELOX_WEB_CACHE), the engine in
#                             build-web/engine, the page in build-web/page
#   tools/web.sh test-engine  the engine under node against the native
#                             trelox-sky and trelox-aim (NATIVE_BUILD, default
#                             build/, holds them)
#   tools/web.sh test         the page's own tests (web/page/test.sh)
#
# The libraries are compiled from Debian's source packages of the versions
# the native build links (tools/deps.sh web fetches them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${TRELOX_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/trelox-web}
out=$root/build-web
jobs=${JOBS:-3}
# Emscripten's tools look for Debian's node modules (acorn) there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

say() { echo "tools/web.sh: $*" >&2; }

# The source and version of the package that installs a -dev package.
source_of() {
  dpkg-query -W -f='${source:Package}-${source:Version}\n' "$1" 2>/dev/null | head -n 1
}

# The unpacked source of a -dev package's source package.
source_dir() {
  local dir
  dir=$cache/src/$(source_of "$1")
  [ -f "$dir.unpacked" ] || { say "no source of $1 in $cache/src: run tools/deps.sh web"; exit 1; }
  echo "$dir"
}

build_libraries() {
  command -v emcc >/dev/null || { say "no Emscripten: run tools/deps.sh web"; exit 1; }
  local emver
  emver=$(emcc -dumpversion)
  # The numbers as the native build computes them: no contraction, no
  # fast-math; C++ exceptions as natively (GEOS, date/tz and CLI11 throw).
  local flags="-O2 -ffp-contract=off -fno-fast-math -fexceptions"
  # One set of libraries per Emscripten and per flags.
  prefix=$cache/wasm-emscripten-$emver-$(echo "$flags" | md5sum | cut -c1-8)
  mkdir -p "$prefix/include" "$prefix/lib"
  local src stamp

  src=$(source_dir liberfa-dev)
  stamp=$prefix/.built-$(basename "$src")
  if [ ! -f "$stamp" ]; then
    say "ERFA for WebAssembly"
    rm -rf "$prefix/erfa-objects" && mkdir -p "$prefix/erfa-objects"
    local c objects=()
    for c in "$src"/src/*.c; do
      case $(basename "$c") in t_*) continue ;; esac
      objects+=("$prefix/erfa-objects/$(basename "${c%.c}").o")
    done
    # The versions its configure script defines, from the same script.
    local version sofa
    version=$(sed -n 's/^AC_INIT(\[erfa\],\[\([0-9.]*\)\]).*/\1/p' "$src/configure.ac")
    sofa=$(sed -n 's/^AC_DEFINE(\[SOFA_VERSION\], \["\([0-9]*\)"\].*/\1/p' "$src/configure.ac")
    {
      echo "#define PACKAGE_VERSION \"$version\""
      echo "#define PACKAGE_VERSION_MAJOR $(echo "$version" | cut -d. -f1)"
      echo "#define PACKAGE_VERSION_MINOR $(echo "$version" | cut -d. -f2)"
      echo "#define PACKAGE_VERSION_MICRO $(echo "$version" | cut -d. -f3)"
      echo "#define SOFA_VERSION \"$sofa\""
    } >"$prefix/erfa-objects/config.h"
    printf '%s\n' "$src"/src/*.c | grep -v '/t_[^/]*$' |
      xargs -P "$jobs" -I{} sh -c 'emcc '"$flags"' -DHAVE_CONFIG_H -I"$2" -c "$1" \
        -o "$2/$(basename "${1%.c}").o"' _ {} "$prefix/erfa-objects"
    rm -f "$prefix/lib/liberfa.a"
    emar rcs "$prefix/lib/liberfa.a" "${objects[@]}"
    cp "$src"/src/erfa.h "$src"/src/erfam.h "$src"/src/erfaextra.h "$prefix/include/"
    rm -rf "$prefix/erfa-objects"
    touch "$stamp"
  fi

  src=$(source_dir libgeographiclib-dev)
  stamp=$prefix/.built-$(basename "$src")
  if [ ! -f "$stamp" ]; then
    say "GeographicLib for WebAssembly"
    rm -rf "$prefix/geographiclib-build"
    emcmake cmake -S "$src" -B "$prefix/geographiclib-build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF -DBUILD_DOCUMENTATION=OFF \
      -DBUILD_MANPAGES=OFF >/dev/null
    cmake --build "$prefix/geographiclib-build" --target GeographicLib_STATIC -j "$jobs" >/dev/null
    cp "$(find "$prefix/geographiclib-build" -name 'libGeographicLib*.a' | head -n 1)" \
      "$prefix/lib/libGeographicLib.a"
    rm -rf "$prefix/include/GeographicLib"
    cp -r "$src/include/GeographicLib" "$prefix/include/"
    cp "$prefix/geographiclib-build/include/GeographicLib/Config.h" "$prefix/include/GeographicLib/"
    rm -rf "$prefix/geographiclib-build"
    touch "$stamp"
  fi

  src=$(source_dir libgeos-dev)
  stamp=$prefix/.built-$(basename "$src")
  if [ ! -f "$stamp" ]; then
    say "GEOS for WebAssembly (a few minutes)"
    rm -rf "$prefix/geos-build"
    emcmake cmake -S "$src" -B "$prefix/geos-build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF \
      -DBUILD_TESTING=OFF -DBUILD_DOCUMENTATION=OFF -DBUILD_GEOSOP=OFF \
      -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$prefix/geos-build" -j "$jobs" >/dev/null
    cmake --install "$prefix/geos-build" >/dev/null
    rm -rf "$prefix/geos-build"
    touch "$stamp"
  fi

  src=$(source_dir libhowardhinnant-date-dev)
  stamp=$prefix/.built-$(basename "$src")
  if [ ! -f "$stamp" ]; then
    # As Debian builds it: over the system's zone database, the C locale.
    say "date/tz for WebAssembly"
    rm -rf "$prefix/date-build"
    emcmake cmake -S "$src" -B "$prefix/date-build" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS="$flags" -DBUILD_SHARED_LIBS=OFF -DBUILD_TZ_LIB=ON \
      -DUSE_SYSTEM_TZ_DB=ON -DCOMPILE_WITH_C_LOCALE=ON -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
    cmake --build "$prefix/date-build" -j "$jobs" >/dev/null
    cmake --install "$prefix/date-build" >/dev/null
    rm -rf "$prefix/date-build"
    touch "$stamp"
  fi

  # The header-only libraries: Debian's installed headers, copied so that
  # the WebAssembly build does not put the system's include folder first.
  local dir
  for dir in toml++ CLI nlohmann; do
    [ -d "/usr/include/$dir" ] || { say "no /usr/include/$dir: run tools/deps.sh"; exit 1; }
    [ -d "$prefix/include/$dir" ] || cp -r "/usr/include/$dir" "$prefix/include/"
  done
  if [ ! -d "$prefix/share/cmake/nlohmann_json" ]; then
    mkdir -p "$prefix/share/cmake"
    cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  fi
}

# The zone files the engine carries: the system's zone database as date/tz
# reads it (no right/ and posix/ copies, no tables, no machine's localtime),
# links as copies of the zone they name.
zone_files() {
  local zones=/usr/share/zoneinfo
  (cd "$zones" && find . \( -path ./right -o -path ./posix -o -path './posix*' \) -prune -o \
    \( -type f -o -type l \) -print | sed 's|^\./||' |
    grep -Ev '^(localtime|Factory|iso3166.tab|zone.tab|zone1970.tab|tzdata.zi|\+VERSION|version)$' |
    LC_ALL=C sort)
}

build_engine() {
  say "the engine"
  local zones=$out/engine/zoneinfo.list
  mkdir -p "$out/engine"
  zone_files >"$zones.new"
  cmp -s "$zones.new" "$zones" || mv "$zones.new" "$zones"
  rm -f "$zones.new"
  # -O2 as the libraries: the same numbers as -O3, a smaller module.
  emcmake cmake -S "$root" -B "$out/engine" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTRELOX_WEB=ON \
    -DTRELOX_DATA_DIR=/usr/share/trelox -DTRELOX_WEB_ZONES="$zones" \
    -DERFA_INCLUDE_DIR="$prefix/include" -DERFA_LIBRARY="$prefix/lib/liberfa.a" \
    -DGEOGRAPHICLIB_INCLUDE_DIR="$prefix/include" \
    -DGEOGRAPHICLIB_LIBRARY="$prefix/lib/libGeographicLib.a" \
    -DGEOS_INCLUDE_DIR="$prefix/include" \
    -DGEOS_C_LIBRARY="$prefix/lib/libgeos_c.a;$prefix/lib/libgeos.a" \
    -DCLI11_INCLUDE_DIR="$prefix/include" -DTOMLPLUSPLUS_INCLUDE_DIR="$prefix/include" \
    -Dnlohmann_json_DIR="$prefix/share/cmake/nlohmann_json" \
    -Ddate_DIR="$(dirname "$(find "$prefix" -name dateConfig.cmake | head -n 1)")" >/dev/null
  cmake --build "$out/engine" --target trelox-engine -j "$jobs"
}

assemble_page() {
  local page=$out/page
  say "the page"
  rm -rf "$page"
  mkdir -p "$page"
  cp "$out/engine/trelox-engine.js" "$root/web/engine/engine-api.js" \
    "$root/web/engine/engine-worker.js" "$page/"
  [ -f "$out/engine/trelox-engine.wasm" ] && cp "$out/engine/trelox-engine.wasm" "$page/"
  if [ -f "$root/web/page/assemble.sh" ]; then
    bash "$root/web/page/assemble.sh" "$page"
  fi
  say "the page is $page/index.html"
}

case ${1:-build} in
build)
  build_libraries
  build_engine
  assemble_page
  ;;
test-engine)
  [ -f "$out/engine/trelox-engine.js" ] || { say "no engine: run tools/web.sh build"; exit 1; }
  native=${NATIVE_BUILD:-$root/build}
  [ -x "$native/trelox-sky" ] || { say "no native trelox-sky in $native: give NATIVE_BUILD"; exit 1; }
  # The texts of reals: the engine's <charconv> against the native library's.
  bash "$root/web/engine/test/charconv-test.sh" "$root"
  node "$root/web/engine/test/engine-test.mjs" "$out/engine" "$native"
  ;;
test)
  [ -f "$out/page/index.html" ] || [ -f "$out/page/trelox-engine.js" ] ||
    { say "no page: run tools/web.sh build"; exit 1; }
  if [ -f "$root/web/page/test.sh" ]; then
    bash "$root/web/page/test.sh" "$out/page"
  else
    say "no page tests (web/page/test.sh)"
  fi
  say "the page is $out/page/index.html"
  ;;
*)
  say "give build, test-engine or test"
  exit 2
  ;;
esac
