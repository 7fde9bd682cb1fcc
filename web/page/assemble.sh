#!/bin/sh
# Put the planner page together in OUTDIR: the page's own files, the map
# libraries and Natural Earth's countries from npm (pinned in
# package-lock.json), and the shipped example campaign. The engine's files
# (engine-worker.js, engine-api.js and the WebAssembly) are put there by
# whoever builds the engine. Usage: web/page/assemble.sh OUTDIR
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
out=$1
mkdir -p "$out"
if [ ! -d "$here/node_modules/d3-geo" ] || [ ! -d "$here/node_modules/world-atlas" ]; then
    (cd "$here" && npm ci --no-audit --no-fund >&2)
fi
nm=$here/node_modules
for f in index.html style.css campaign.js engine-client.js views.js map.js app.js; do
    cp "$here/$f" "$out/$f"
done
cp "$nm/d3-array/dist/d3-array.min.js" "$nm/d3-geo/dist/d3-geo.min.js" \
   "$nm/topojson-client/dist/topojson-client.min.js" "$out/"
# Scripts, not fetched JSON, so that the page also works from file://.
# Natural Earth 1:50m (public domain) as world-atlas ships it.
{
    printf '/* Natural Earth 1:50m countries (public domain), from world-atlas. */\n'
    printf 'var TRELOX_WORLD = '
    cat "$nm/world-atlas/countries-50m.json"
    printf ';\n'
} > "$out/world.js"
node -e '
const fs = require("fs");
const text = fs.readFileSync(process.argv[1], "utf8");
fs.writeFileSync(process.argv[2],
  "/* The shipped example campaign. */\nvar TRELOX_EXAMPLE = " + JSON.stringify(text) + ";\n");
' "$repo/data/example.toml" "$out/example.js"
cp "$repo/data/example.toml" "$out/example.toml"
