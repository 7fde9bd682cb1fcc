#!/usr/bin/env python3
"""Turns a TopoJSON world of countries into the maps' coastlines and borders.

Usage: coast_convert.py COUNTRIES.json [SOURCE [OUT]]   (OUT: default standard output)

COUNTRIES.json is a TopoJSON topology with an object "countries" whose
geometries are Polygons and MultiPolygons (Natural Earth's countries, as
the npm package world-atlas ships them: countries-50m.json). SOURCE is the
line the header names as the data's origin.

Each arc of the topology is one polyline of the output: a coastline when
one country's outline uses it, a border when two or more do. Sides that run
along the antimeridian or along the south edge of the world (where the
data cuts a country, not the sea) are left out: an arc is cut there into
the parts between them.

TopoJSON (its published format): with a "transform", each arc's first
position is quantized, (x, y) integers, and each next one is the
difference from the one before; a position is x * scale + translate per
axis. Without one the positions are degrees as they stand. In a geometry an
arc index i >= 0 is arc i, a negative one ~i is arc i reversed.

Output: header lines starting with '#', then one block per polyline, its
line "coast N" or "border N" followed by N lines "lon lat" in degrees, east
and north positive, 4 decimals, to OUT or standard output. The build makes
the maps' coastlines.txt so (CMakeLists.txt), from the world-atlas package
that tools/deps.sh installs as data/package-lock.json pins it.
"""

import json
import sys

DECIMALS = 4
EDGE_LON = 180.0  # the antimeridian, where the data cuts countries
SOUTH_EDGE = -89.99  # at or south of this latitude: the world's cut edge


def decode_arcs(topology):
    """The arcs as lists of (lon, lat) in degrees."""
    transform = topology.get("transform")
    arcs = []
    for arc in topology["arcs"]:
        if transform is None:
            arcs.append([(float(p[0]), float(p[1])) for p in arc])
            continue
        sx, sy = transform["scale"]
        tx, ty = transform["translate"]
        x = y = 0
        points = []
        for p in arc:
            x += p[0]
            y += p[1]
            points.append((x * sx + tx, y * sy + ty))
        arcs.append(points)
    return arcs


def ring_arc_indices(geometry):
    """Every arc index (non-negative) the geometry's rings use, with repeats."""
    kind = geometry.get("type")
    if kind == "Polygon":
        rings = geometry["arcs"]
    elif kind == "MultiPolygon":
        rings = [ring for polygon in geometry["arcs"] for ring in polygon]
    else:
        return []
    return [i if i >= 0 else ~i for ring in rings for i in ring]


def on_cut_edge(p, q):
    """True for a side the data's cut makes, not a coast or border."""
    along_antimeridian = abs(p[0]) >= EDGE_LON and abs(q[0]) >= EDGE_LON
    along_south = p[1] <= SOUTH_EDGE and q[1] <= SOUTH_EDGE
    return along_antimeridian or along_south


def cut_parts(points):
    """The arc's parts between the sides on the data's cut edges."""
    parts = []
    part = [points[0]]
    for p, q in zip(points, points[1:]):
        if on_cut_edge(p, q):
            if len(part) >= 2:
                parts.append(part)
            part = [q]
        else:
            part.append(q)
    if len(part) >= 2:
        parts.append(part)
    return parts


def coord(v):
    text = "%.*f" % (DECIMALS, v)
    return "0.0000" if text == "-0.0000" else text


def convert(topology, source, out):
    arcs = decode_arcs(topology)
    uses = [0] * len(arcs)
    for geometry in topology["objects"]["countries"]["geometries"]:
        for i in ring_arc_indices(geometry):
            uses[i] += 1
    out.write("# trelox coastlines and borders: one block per polyline, \"coast N\" or\n")
    out.write("# \"border N\" then N lines \"lon lat\", degrees, east and north positive.\n")
    out.write("# Source (public domain): %s.\n" % source)
    out.write("# Made by tools/coast_convert.py (see its docstring to make it again).\n")
    for points, count in zip(arcs, uses):
        if count == 0:
            continue
        kind = "coast" if count == 1 else "border"
        for part in cut_parts(points):
            out.write("%s %d\n" % (kind, len(part)))
            for lon, lat in part:
                out.write("%s %s\n" % (coord(lon), coord(lat)))


def main(argv):
    if len(argv) not in (2, 3, 4):
        sys.stderr.write("usage: coast_convert.py COUNTRIES.json [SOURCE [OUT]]\n")
        return 2
    with open(argv[1], encoding="utf-8") as f:
        topology = json.load(f)
    source = argv[2] if len(argv) >= 3 else argv[1]
    if len(argv) == 4:
        with open(argv[3], "w", encoding="utf-8", newline="\n") as out:
            convert(topology, source, out)
    else:
        convert(topology, source, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
