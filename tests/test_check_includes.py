#!/usr/bin/env python3
"""tools/check_includes.py fails where it must, on a small project of its own.

Usage: test_check_includes.py CMAKE CHECK_INCLUDES

In a temporary directory, removed at the end: a project with the libraries
low (in low/), high (in high/, links low), a and b (both in two/; a waits for
b with add_dependencies but does not link it) and the program tool (in
tool/, links high), configured with CMAKE for its file API reply. The project
as written passes. Each of these, planted in turn, fails with exactly its
line: low's header including high's; a's source including b's header inside
their shared folder, with angle brackets or by its bare name; a header in
two/ that no target owns.
"""

import os
import subprocess
import sys
import tempfile

FILES = {
    "CMakeLists.txt": """\
cmake_minimum_required(VERSION 3.16)
project(fake LANGUAGES CXX)
add_library(low STATIC low/l.cpp)
add_library(high STATIC high/h.cpp)
target_link_libraries(high PUBLIC low)
add_library(a STATIC two/a.cpp)
add_library(b STATIC two/b.cpp)
add_dependencies(a b)
add_executable(tool tool/main.cpp)
target_link_libraries(tool PRIVATE high)
""",
    "low/l.h": "#pragma once\nint low();\n",
    "low/l.cpp": """\
#include "low/l.h"
#include <vector>
int low() { return 1; }
""",
    "high/h.h": '#pragma once\n#include "low/l.h"\nint high();\n',
    "high/h.cpp": '#include "high/h.h"\nint high() { return low(); }\n',
    "two/a.h": "#pragma once\nint a();\n",
    "two/a.cpp": '#include "two/a.h"\nint a() { return 2; }\n',
    "two/b.h": "#pragma once\nint b();\n",
    "two/b.cpp": '#include <two/b.h>\n#include "b.h"\nint b() { return 3; }\n',
    "tool/main.cpp": """\
#include "high/h.h"
#include "low/l.h"
#include "not/in/the/project.h"
int main() { return high() - low(); }
""",
}

PLANTED = [
    ("low/l.h", '#include "high/h.h"\n',
     'low/l.h:3: includes "high/h.h" (target high), which target low does '
     "not link\n"),
    ("two/a.cpp", "#include <two/b.h>\n",
     'two/a.cpp:3: includes "two/b.h" (target b), which target a does not '
     "link\n"),
    ("two/a.cpp", '#include "b.h"\n',
     'two/a.cpp:3: includes "two/b.h" (target b), which target a does not '
     "link\n"),
    ("two/common.h", "#pragma once\n",
     "two/common.h: owned by no target: no target compiles a source of its "
     "name or lists it, and a, b compile in two/\n"),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run(command):
    return subprocess.run(command, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, universal_newlines=True)


def main(argv):
    cmake, guard = argv[1], argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "src")
        build = os.path.join(work, "build")
        for name, text in FILES.items():
            write(os.path.join(src, name), text)
        # A client of the file API writes its query before CMake runs.
        write(os.path.join(build, ".cmake/api/v1/query/codemodel-v2"), "")
        configured = run([cmake, "-S", src, "-B", build])
        if configured.returncode != 0:
            sys.stdout.write(configured.stdout)
            return 1

        def expect(what, status, output):
            checked = run([sys.executable, guard, build, src])
            if (checked.returncode, checked.stdout) != (status, output):
                failures.append(
                    "%s: exit %d, printed:\n%s(expected exit %d, printed:\n%s)"
                    % (what, checked.returncode, checked.stdout, status,
                       output))

        expect("the project as written", 0, "")
        for name, line, output in PLANTED:
            path = os.path.join(src, name)
            write(path, FILES.get(name, "") + line)
            expect(name + " with " + line.strip(), 1, output)
            if name in FILES:
                write(path, FILES[name])
            else:
                os.remove(path)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
