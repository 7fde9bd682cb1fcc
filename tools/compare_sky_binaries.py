#!/usr/bin/env python3
"""Runs two trelox-sky binaries on the same campaigns and reports every difference.

Usage: compare_sky_binaries.py OLD NEW [--quick]

The campaigns: the README's Perseid example (with --heights and --plots),
the shipped example setup, year-long runs at several latitudes in both
hemispheres and at several steps, month-long runs with --plots --fov, and
stream catalogues that cross the new year. Compared: exit status, standard
output, standard error, and every file a run leaves: the text, both CSV
files, the map and the charts byte for byte, the campaign sheet by its text
(pdftotext -layout) and its rendered pages (pdftoppm), since its PDF carries
a creation date. Work happens in temporary directories, removed at the end.
Exit status 0 when nothing differs.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED = os.path.join(HERE, "..", "data", "trelox.dat")
EXAMPLE = os.path.join(HERE, "..", "data", "example.frm")


def setup(start, end, height, positions):
    labels = [" Latitude  of position:      ", " Longitude of position:      "]
    s = " Start date:  %s\n End date:    %s\n Height of aiming point (km): %s\n" % (start, end, height)
    for i, p in enumerate(positions):
        s += labels[i % 2] + p + " \n"
    return s


PERSEIDS = setup("2026  8 11", "2026  8 13", "100",
                 ["51 30  0", " 5 30  0", "52  5 24", " 5  9 48", "50 50 51", " 4 21 10",
                  "51 26 30", " 7  0 36"])

# Aiming point and two or three stations some 50-80 km around it, per place.
PLACES = {
    "north60": ["60 10  0", "10 20  0", "60 40  0", "10 10  0", "59 45  0", " 9 40  0"],
    "europe52": ["52 12 47", " 3 34  7", "53 11 53", " 2 44 18", "51 18 33", " 2 24 38",
                 "53 23 43", " 3 14  6", "53 22 58", " 4 17 18"],
    "tropic20": ["20 30  0", "-156 20  0", "21  0  0", "-156 40  0", "20  0  0", "-155 50  0"],
    "equator": [" 0 10  0", "36 50  0", " 0 -20 -30", "36 30  0", " 0 40  0", "37 10  0"],
    "sydney": ["-33 52  0", "151 12  0", "-33 20  0", "151 30  0", "-34 30  0", "150 50  0"],
    "newzealand": ["-44  0  0", "171  0  0", "-43 30  0", "172 30  0", "-44 40  0", "170 20  0"],
    "chile": ["-30 10  0", "-70 50  0", "-29 40  0", "-71 10  0", "-30 40  0", "-70 20  0"],
}

NEW_YEAR_CATALOGUE = (
    "Streams across the new year\n"
    "Name First Last Max RA Dec dRA dDec\n"
    "Quadrantids   12/28  1/12  1/4  230 49 0.80 -0.20 QUA 80\n"
    "Ursids        12/17 12/26 12/22 217 76 0.00  0.00 URS 10\n"
    "Comae_Ber     12/12  1/23 12/16 175 18 0.80 -0.30 COM 3\n"
    "Geminids      12/4  12/20 12/14 112 33 1.00 -0.15 GEM 150\n")


def cases(quick):
    shipped = open(SHIPPED, "rb").read().decode("latin-1")
    out = [
        ("readme", PERSEIDS, shipped, ["--heights", "0.0,0.1,0.06"]),
        ("readme-plots", PERSEIDS, shipped, ["--heights", "0.0,0.1,0.06", "--plots", "plots",
                                              "--fov", "40"]),
        ("readme-step10", PERSEIDS, shipped, ["--step", "10", "--sun", "-12"]),
        ("readme-norefr", PERSEIDS, shipped, ["--step", "5", "--no-refraction"]),
        ("example", open(EXAMPLE).read(), shipped, []),
        ("example-plots", open(EXAMPLE).read(), shipped, ["--plots", "p", "--all-nights"]),
        ("newyear", setup("2026 12 20", "2027  1 10", "95", PLACES["europe52"]),
         NEW_YEAR_CATALOGUE, ["--step", "30", "--plots", "ny", "--fov", "60"]),
    ]
    years = [("2026  1  1", "2027  1  1")] if not quick else [("2026  6  1", "2026  7  1")]
    for name, positions in PLACES.items():
        for start, end in years:
            for step in (["--step", "20"], []):
                out.append(("year-%s%s" % (name, "-20" if step else ""),
                            setup(start, end, "100", positions), shipped, step))
        out.append(("month-plots-%s" % name, setup("2026  7 25", "2026  8 25", "100", positions),
                    shipped, ["--step", "15", "--plots", "pl", "--fov", "50"]))
    return out


def pdf_views(path, work):
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True).stdout
    prefix = os.path.join(work, "page")
    subprocess.run(["pdftoppm", "-r", "50", "-png", path, prefix], capture_output=True)
    pages = []
    for name in sorted(os.listdir(work)):
        if name.startswith("page"):
            pages.append(open(os.path.join(work, name), "rb").read())
            os.remove(os.path.join(work, name))
    return text, pages


def run_one(binary, setup_text, catalogue, args):
    work = tempfile.mkdtemp(prefix="trelox-sky-compare-")
    try:
        with open(os.path.join(work, "setup.frm"), "w") as f:
            f.write(setup_text)
        with open(os.path.join(work, "trelox.dat"), "wb") as f:
            f.write(catalogue.encode("latin-1"))
        r = subprocess.run([binary, "setup.frm"] + args, cwd=work, capture_output=True, timeout=600)
        files = {}
        scratch = tempfile.mkdtemp(prefix="trelox-sky-pdf-")
        for root, _, names in os.walk(work):
            for name in names:
                path = os.path.join(root, name)
                rel = os.path.relpath(path, work)
                if rel in ("setup.frm", "trelox.dat"):
                    continue
                if name.endswith(".pdf"):
                    files[rel] = pdf_views(path, scratch)
                else:
                    files[rel] = open(path, "rb").read()
        shutil.rmtree(scratch, ignore_errors=True)
        return r.returncode, r.stdout, r.stderr, files
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    quick = "--quick" in sys.argv
    if len(args) != 2:
        print(__doc__)
        return 2
    old, new = (os.path.abspath(p) for p in args)
    differ = 0
    total = 0
    file_count = 0
    for name, setup_text, catalogue, options in cases(quick):
        a = run_one(old, setup_text, catalogue, options)
        b = run_one(new, setup_text, catalogue, options)
        total += 1
        file_count += len(b[3])
        problems = []
        for what, x, y in (("status", a[0], b[0]), ("stdout", a[1], b[1]), ("stderr", a[2], b[2])):
            if x != y:
                problems.append(what)
        for rel in sorted(set(a[3]) | set(b[3])):
            if a[3].get(rel) != b[3].get(rel):
                problems.append(rel)
        if problems:
            differ += 1
            print("%s: differs in %s" % (name, ", ".join(problems[:10])))
    print("%d campaigns, %d files: %d differ" % (total, file_count, differ))
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
