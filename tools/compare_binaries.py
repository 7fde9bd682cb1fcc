#!/usr/bin/env python3
"""Runs two trelox binaries on the same inputs and reports every difference.

Usage: compare_binaries.py [--ignore-stderr] OLD NEW [CORPUS_DIR ...]

Each file of a corpus directory is a whole-run input as the fuzz target
fuzz_plan takes it: the setup file, a 0xFF byte, the stream catalogue (no
catalogue file when there is no 0xFF). Besides the corpus, both binaries run
without an argument (the template) and on a ten-year four-station plan with
the shipped catalogue. Compared: exit status, standard output, standard error,
and the bytes of trelox.out and trelox.frm (standard error not with
--ignore-stderr: warnings that only the newer binary writes). Work happens in temporary
directories, removed at the end. Exit status 0 when nothing differs.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHIPPED = os.path.join(HERE, "..", "data", "trelox.dat")

TEN_YEARS = (b" Start date:  2020  1  1\n"
             b" End date:    2030  1  1\n"
             b" Height of aiming point (km): 100\n"
             b" Latitude  of aiming point:   52 12 47 \n"
             b" Longitude of aiming point:    3 34  7 \n"
             b" Latitude  of station 1:      53 11 53 \n"
             b" Longitude of station 1:       2 44 18 \n"
             b" Latitude  of station 2:      51 18 33 \n"
             b" Longitude of station 2:       2 24 38 \n"
             b" Latitude  of station 3:      53 23 43 \n"
             b" Longitude of station 3:       3 14  6 \n"
             b" Latitude  of station 4:      53 22 58 \n"
             b" Longitude of station 4:       4 17 18 \n")


def run_one(binary, setup, catalogue, with_argument):
    """Runs binary in a fresh directory; returns what it left behind."""
    work = tempfile.mkdtemp(prefix="trelox-compare-")
    try:
        if setup is not None:
            with open(os.path.join(work, "setup.frm"), "wb") as f:
                f.write(setup)
        if catalogue is not None:
            with open(os.path.join(work, "trelox.dat"), "wb") as f:
                f.write(catalogue)
        args = [os.path.abspath(binary)] + (["setup.frm"] if with_argument else [])
        try:
            p = subprocess.run(args, cwd=work, capture_output=True, timeout=60)
            # The work directory's name differs from run to run: a message
            # naming it compares as naming "WORK".
            here = work.encode()
            result = [p.returncode, p.stdout.replace(here, b"WORK"), p.stderr.replace(here, b"WORK")]
        except subprocess.TimeoutExpired:
            result = ["timeout", b"", b""]
        for name in ("trelox.out", "trelox.frm"):
            path = os.path.join(work, name)
            result.append(open(path, "rb").read() if os.path.exists(path) else None)
        return result
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    argv = sys.argv[1:]
    ignore_stderr = "--ignore-stderr" in argv
    argv = [a for a in argv if a != "--ignore-stderr"]
    if len(argv) < 2:
        print(__doc__)
        return 2
    old, new = argv[0], argv[1]
    cases = [("template", None, None, False),
             ("ten-year plan", TEN_YEARS, open(SHIPPED, "rb").read(), True)]
    for corpus in argv[2:]:
        for name in sorted(os.listdir(corpus)):
            data = open(os.path.join(corpus, name), "rb").read()
            if b"\xff" in data:
                setup, catalogue = data.split(b"\xff", 1)
            else:
                setup, catalogue = data, None
            cases.append((os.path.join(corpus, name), setup, catalogue, True))
    what = ["status", "stdout", "stderr", "trelox.out", "trelox.frm"]
    differ = 0
    for name, setup, catalogue, with_argument in cases:
        a = run_one(old, setup, catalogue, with_argument)
        b = run_one(new, setup, catalogue, with_argument)
        diffs = [w for w, x, y in zip(what, a, b)
                 if x != y and not (ignore_stderr and w == "stderr")]
        if diffs:
            differ += 1
            print(f"DIFFERS {name}: {', '.join(diffs)}")
    print(f"{len(cases)} inputs, {differ} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
