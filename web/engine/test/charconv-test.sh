#!/usr/bin/env bash
# The web page's engine's <charconv> (web/engine/compat) against the native
# C++ library's: the same check program, compiled both ways, must print the
# same bytes. Works in a temporary folder it removes.
#
#   web/engine/test/charconv-test.sh [SOURCE_ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../../.." && pwd)}
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check=$root/web/engine/test/charconv_check.cpp
g++ -std=c++17 -O2 -ffp-contract=off "$check" -o "$work/native"
em++ -std=c++17 -O2 -ffp-contract=off -fexceptions -I"$root/web/engine/compat" -sSINGLE_FILE=1 \
  "$check" -o "$work/web.js"
"$work/native" >"$work/native.txt"
node "$work/web.js" >"$work/web.txt"
lines=$(wc -l <"$work/native.txt")
if cmp -s "$work/native.txt" "$work/web.txt"; then
  echo "ok   <charconv>: $lines texts of reals as natively"
else
  echo "FAIL <charconv>: $(diff "$work/native.txt" "$work/web.txt" | grep -c '^<') of $lines" \
    "texts of reals differ from the native ones, first:"
  diff "$work/native.txt" "$work/web.txt" | head -n 4
  exit 1
fi
