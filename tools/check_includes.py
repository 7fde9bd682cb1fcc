#!/usr/bin/env python3
"""Checks that every file includes only what its CMake target links.

Usage: check_includes.py BUILD_DIR SOURCE_DIR

trelox is built from libraries that link one another (trelox_astro,
trelox_core, trelox_report and trelox_run for trelox; trelox_sky and the
libraries of its pictures, options and runs for trelox-sky and trelox-aim),
and the programs, tests, benchmarks and fuzz targets link the libraries they
use. A file that includes a header of a library its target does not link
compiles by chance only (the include path happens to reach the header), and
ties the layers together behind the link graph's back. This check takes the
graph CMake itself has built, from the codemodel reply of CMake's file API
in BUILD_DIR (the top-level CMakeLists.txt writes the query), so that the
layers are declared in the CMakeLists and nowhere else.

Each project file under SOURCE_DIR is given the targets that own it:
  - a source belongs to every target that compiles it (tests/e2e.cpp to
    each test program);
  - a header belongs to the targets that compile the source of the same
    path stem (sky/engine.h to those compiling sky/engine.cpp); else to the
    targets that list it among their sources; else, when exactly one library
    compiles sources in the header's own folder, to that library. Any other
    header is reported as owned by no target: several libraries share its
    folder, or none does, and guessing one would let a wrong include through.
What this configuration builds nothing of (a source no target compiles, a
header whose source no target compiles, a folder no target compiles in, as
fuzz/ without TRELOX_FUZZ) lies outside the graph: it is not checked, nor
are includes of it (they sit behind the same option).

Every #include "x" or <x> of an owned file that names a project file (found
next to the including file for the quoted form, as the compiler does, else
from SOURCE_DIR, from where the project writes its includes: "sky/engine.h",
"core/text_file.h") must name a file owned by the including file's target
itself or by a target it reaches through target_link_libraries, directly or
not, PUBLIC, PRIVATE or INTERFACE alike. A shared folder allows nothing: two
libraries of one folder (app/ holds one per program) must not include each
other's headers unless one links the other. An ordering dependency
(add_dependencies, as a test has on the program it runs) links nothing.
Includes that name no project file (the system's, the libraries') are not
looked at.

Prints a line for each include that breaks this and for each header owned by
no target, and exits 1 if there is one, else 0; exits 2 when the reply cannot
be read (build BUILD_DIR or configure it again: the configure that writes the
query is answered by the next one).
"""

import json
import os
import re
import sys

COMPILED = {".c", ".cc", ".cpp", ".cxx"}
HEADERS = {".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tpp"}
LIBRARIES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY",
             "OBJECT_LIBRARY"}
# The commands whose target dependencies order the build and link nothing.
ORDER_ONLY = {"add_dependencies", "add_custom_command", "add_custom_target"}
INCLUDE = re.compile(r'\s*#\s*include\s*([<"])([^>"]*)[>"]')


class ReplyError(Exception):
    pass


class Target:
    def __init__(self, name, kind):
        self.name = name
        self.kind = kind
        self.compiled = set()  # project files, relative to SOURCE_DIR
        self.listed = set()  # project files among its sources, not compiled
        self.links = set()  # ids of the targets it links


def read_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        raise ReplyError("cannot read %s: %s" % (path, e))


def read_codemodel(build):
    """The codemodel of the latest reply, and the reply's folder."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    try:
        indexes = sorted(n for n in os.listdir(reply)
                         if n.startswith("index-") and n.endswith(".json"))
    except OSError:
        indexes = []
    if not indexes:
        raise ReplyError("no CMake file API reply in %s: build %s or "
                         "configure it again" % (reply, build))
    index = read_json(os.path.join(reply, indexes[-1]))
    for obj in index.get("objects", []):
        if (obj.get("kind") == "codemodel"
                and obj.get("version", {}).get("major") == 2):
            return read_json(os.path.join(reply, obj["jsonFile"])), reply
    raise ReplyError("the reply in %s has no codemodel 2: configure %s again"
                     % (reply, build))


def project_path(path, root):
    """PATH relative to ROOT, with '/', or None when it lies outside."""
    rel = os.path.relpath(os.path.realpath(path), root)
    if rel == os.pardir or rel.startswith(os.pardir + os.sep):
        return None
    return rel.replace(os.sep, "/")


def backtrace_command(data, backtrace):
    """The command a backtrace of a target's reply starts from."""
    graph = data.get("backtraceGraph", {})
    try:
        return graph["commands"][graph["nodes"][backtrace]["command"]]
    except (KeyError, IndexError, TypeError):
        return None


def link_line(data, build):
    """The files on a target's link line (none for a static library)."""
    files = set()
    for fragment in data.get("link", {}).get("commandFragments", []):
        if fragment.get("role") == "libraries":
            path = os.path.join(build, fragment["fragment"].strip('"'))
            files.add(os.path.normpath(path))
    return files


def read_targets(build, root):
    """The targets of every configuration of the reply, by id."""
    codemodel, reply = read_codemodel(build)
    top = codemodel.get("paths", {}).get("source", root)
    targets = {}
    for config in codemodel.get("configurations", []):
        replies = {t["id"]: read_json(os.path.join(reply, t["jsonFile"]))
                   for t in config.get("targets", [])}
        made = {ident: {os.path.normpath(os.path.join(build, a["path"]))
                        for a in data.get("artifacts", [])}
                for ident, data in replies.items()}
        for ident, data in replies.items():
            target = targets.setdefault(ident,
                                        Target(data["name"], data["type"]))
            for source in data.get("sources", []):
                if source.get("isGenerated"):
                    continue
                path = project_path(os.path.join(top, source["path"]), root)
                if path is None:
                    continue
                if "compileGroupIndex" in source:
                    target.compiled.add(path)
                else:
                    target.listed.add(path)
            # CMake keeps one backtrace for a dependency, and one named in
            # add_dependencies as well as in target_link_libraries may show
            # the former: it still links when its file is on the link line.
            linked = link_line(data, build)
            for dep in data.get("dependencies", []):
                command = backtrace_command(data, dep.get("backtrace"))
                if (command in ORDER_ONLY
                        and not linked & made.get(dep["id"], set())):
                    continue
                target.links.add(dep["id"])
    return targets


def project_files(root, build):
    """The C and C++ files under ROOT, outside build and hidden folders."""
    build = os.path.realpath(build)
    files = set()
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".")
                   and os.path.realpath(os.path.join(folder, d)) != build
                   and not os.path.exists(
                       os.path.join(folder, d, "CMakeCache.txt"))]
        for name in names:
            if os.path.splitext(name)[1] in COMPILED | HEADERS:
                files.add(project_path(os.path.join(folder, name), root))
    return files


def folder_of(path):
    return path.rpartition("/")[0]


def owners(files, targets):
    """The ids of the targets owning each file of the graph; None for a
    header that no target owns."""
    compiled = {}
    listed = {}
    for ident, target in targets.items():
        for path in target.compiled:
            compiled.setdefault(path, set()).add(ident)
        for path in target.listed:
            listed.setdefault(path, set()).add(ident)
    by_stem = {}
    in_folder = {}
    for path, idents in compiled.items():
        by_stem.setdefault(os.path.splitext(path)[0], set()).update(idents)
        in_folder.setdefault(folder_of(path), set()).update(idents)
    sources = {os.path.splitext(p)[0] for p in files
               if os.path.splitext(p)[1] in COMPILED}

    owned = {}
    for path in files | set(compiled) | set(listed):
        stem, ext = os.path.splitext(path)
        folder = folder_of(path)
        if path in compiled:
            owned[path] = compiled[path]
        elif ext not in HEADERS:
            continue
        elif stem in by_stem:
            owned[path] = by_stem[stem]
        elif path in listed:
            owned[path] = listed[path]
        elif stem in sources or folder not in in_folder:
            continue
        else:
            libraries = {i for i in in_folder[folder]
                         if targets[i].kind in LIBRARIES}
            owned[path] = libraries if len(libraries) == 1 else None
    return owned


def reach(ident, targets):
    """IDENT and every target it links, directly or not."""
    seen = {ident}
    todo = [ident]
    while todo:
        for dep in targets[todo.pop()].links:
            if dep in targets and dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def resolve(path, quoted, name, owned):
    """The file of the graph that an include of PATH names, or None."""
    candidates = [name]
    if quoted and folder_of(path):
        candidates.insert(0, folder_of(path) + "/" + name)
    for candidate in candidates:
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if candidate in owned:
            return candidate
    return None


def target_names(idents, targets):
    names = sorted(targets[i].name for i in idents)
    return ("target " if len(names) == 1 else "targets ") + ", ".join(names)


def unowned(path, targets):
    folder = folder_of(path)
    libraries = sorted(t.name for t in targets.values()
                       if t.kind in LIBRARIES
                       and any(folder_of(p) == folder for p in t.compiled))
    return ("%s: owned by no target: no target compiles a source of its name "
            "or lists it, and %s compile in %s"
            % (path, ", ".join(libraries) or "no libraries",
               folder + "/" if folder else "the top folder"))


def check(root, build):
    """The lines to print."""
    targets = read_targets(build, root)
    owned = owners(project_files(root, build), targets)
    reaches = {}
    problems = []
    for path in sorted(owned):
        if owned[path] is None:
            problems.append(unowned(path, targets))
            continue
        includers = sorted(owned[path], key=lambda i: targets[i].name)
        try:
            with open(os.path.join(root, path), encoding="utf-8",
                      errors="replace") as f:
                lines = f.read().splitlines()
        except OSError as e:
            problems.append("%s: cannot be read: %s" % (path, e.strerror))
            continue
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = resolve(path, match.group(1) == '"', match.group(2),
                               owned)
            if included is None or owned[included] is None:
                continue
            for ident in includers:
                if ident not in reaches:
                    reaches[ident] = reach(ident, targets)
                if not owned[included] & reaches[ident]:
                    problems.append(
                        '%s:%d: includes "%s" (%s), which target %s does not '
                        "link" % (path, number, included,
                                  target_names(owned[included], targets),
                                  targets[ident].name))
    return problems


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: check_includes.py BUILD_DIR SOURCE_DIR\n")
        return 2
    try:
        problems = check(os.path.realpath(argv[2]), argv[1])
    except ReplyError as e:
        sys.stderr.write("check_includes.py: %s\n" % e)
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
