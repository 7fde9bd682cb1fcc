#!/usr/bin/env python3
"""tools/coast_convert.py decodes a small TopoJSON world worked by hand.

Usage: test_coast_convert.py PYTHON COAST_CONVERT

In a temporary directory, removed at the end: a topology quantized with
scale (0.5, 0.25) and translate (10, 40), so that a position (x, y) is
(10 + x / 2, 40 + y / 4) degrees:
  - arc 0, (0 0) then deltas (2 0) (0 4): 10 40, 11 40, 11 41, shared by
    countries A and B (B takes it reversed, ~0): a border;
  - arc 1, (2 4) (-2 0) (0 -4): 11 41, 10 41, 10 40, A's alone: a coast;
  - arc 2, (2 0) (2 0) (0 4) (-2 0): 11 40, 12 40, 12 41, 11 41, B's: a coast;
  - arc 3, country C's (a MultiPolygon) at the antimeridian, (340 0) (0 4)
    (-2 0) (0 -4) (2 0): 180 40, 180 41, 179 41, 179 40, 180 40; its first
    side runs along 180, where the data cuts, and is left out;
  - arc 4, which no country uses, and a geometry without a type: nothing.
The output must be these polylines, in this order, after '#' header lines
that name the source given.
"""

import json
import os
import subprocess
import sys
import tempfile

TOPOLOGY = {
    "type": "Topology",
    "transform": {"scale": [0.5, 0.25], "translate": [10, 40]},
    "objects": {
        "countries": {
            "type": "GeometryCollection",
            "geometries": [
                {"type": "Polygon", "arcs": [[0, 1]], "properties": {"name": "A"}},
                {"type": "Polygon", "arcs": [[2, -1]], "properties": {"name": "B"}},
                {"type": "MultiPolygon", "arcs": [[[3]]], "properties": {"name": "C"}},
                {"type": None, "properties": {"name": "nowhere"}},
            ],
        }
    },
    "arcs": [
        [[0, 0], [2, 0], [0, 4]],
        [[2, 4], [-2, 0], [0, -4]],
        [[2, 0], [2, 0], [0, 4], [-2, 0]],
        [[340, 0], [0, 4], [-2, 0], [0, -4], [2, 0]],
        [[0, 0], [1, 1]],
    ],
}

EXPECTED = """\
border 3
10.0000 40.0000
11.0000 40.0000
11.0000 41.0000
coast 3
11.0000 41.0000
10.0000 41.0000
10.0000 40.0000
coast 4
11.0000 40.0000
12.0000 40.0000
12.0000 41.0000
11.0000 41.0000
coast 4
180.0000 41.0000
179.0000 41.0000
179.0000 40.0000
180.0000 40.0000
"""


def main(argv):
    python, tool = argv[1], argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "countries.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(TOPOLOGY, f)
        run = subprocess.run([python, tool, path, "a hand-made world"], cwd=tmp,
                             capture_output=True, text=True, check=False)
        if run.returncode != 0:
            print("converter failed:", run.stderr)
            return 1
        lines = run.stdout.splitlines(keepends=True)
        header = [line for line in lines if line.startswith("#")]
        body = "".join(line for line in lines if not line.startswith("#"))
        if lines[: len(header)] != header or not any("a hand-made world" in h for h in header):
            print("the header lines do not come first or do not name the source:")
            print("".join(header))
            return 1
        if body != EXPECTED:
            print("got:\n" + body + "want:\n" + EXPECTED)
            return 1
        if os.listdir(tmp) != ["countries.json"]:
            print("the converter left files:", os.listdir(tmp))
            return 1
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
