#!/usr/bin/env python3
"""Checks every include of every library's sources and tests against the library's dependencies.

Usage: CheckLayering.py <source folder> <layers.txt written by cmake/Voxtrel.cmake> [<mutated layers file>]

With a third argument the check reads that layers file instead (its test writes one with a link
added that breaks a rule, and expects the fault to be named).

A library's sources may include headers of the library itself and of the libraries it links,
directly or through their public dependencies; its tests may also include its tests' own headers and
those of the test support they link. A library may depend only on libraries added before it, and a
test may reach a library above its own only through the test support. The audio tier (AUDIO_TIER:
a song track's audio core and what the standalone program's audio side builds on it) may have no
editor library (editor_*) anywhere in its link closure, public or private, so that a plug-in can be
built from it without the editor. Prints one line per fault (file:line: ... or folder: ...) and exits
1 when there is any.
"""

import os
import re
import sys

# Libraries whose whole link closure must hold no editor library.
AUDIO_TIER = ("songtrack", "standalone_audio", "standalone_songtrack", "standalone_tracks")
EDITOR_LIBRARY = re.compile(r"^editor_")

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CXX_FILE = re.compile(r"\.(h|hpp|inl|cpp|cc)$")


class Library:
    def __init__(self, order, fields):
        self.order = order
        self.name, self.folder = fields[0], fields[1]
        split = lambda text: [item for item in text.split(",") if item]
        self.deps = split(fields[2])
        self.private_deps = split(fields[3])
        self.test_deps = split(fields[4])
        self.files = split(fields[5])
        self.has_tests = fields[6] == "tests"
        # Libraries only tests link: each layer's test support and the reference implementations.
        self.is_test_support = (self.name.startswith("engine_testing") or self.name.endswith("_testing")
                                or self.name.endswith("_reference"))


def read_layers(path):
    libraries = {}
    with open(path, encoding="utf-8") as text:
        for line in text:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("|")
            library = Library(len(libraries), fields)
            libraries[library.name] = library
    return libraries


def public_closure(libraries, names):
    seen = set()
    pending = [name for name in names if name in libraries]
    while pending:
        name = pending.pop()
        if name in seen:
            continue
        seen.add(name)
        pending.extend(dep for dep in libraries[name].deps if dep in libraries)
    return seen


def link_path(libraries, name, wanted):
    """The first chain of links (public or private) from `name` to a library `wanted` accepts, or None."""
    seen = {name}
    pending = [[name]]
    while pending:
        chain = pending.pop(0)
        library = libraries[chain[-1]]
        for dep in library.deps + library.private_deps:
            if dep not in libraries or dep in seen:
                continue
            if wanted(dep):
                return chain + [dep]
            seen.add(dep)
            pending.append(chain + [dep])
    return None


def owner_map(libraries):
    """A function from a header (path from the source root) to (library, is_test), and the library of
    listed files that builds each such folder's tests."""
    by_file = {}
    by_folder = {}
    tests_of_listed = {}
    for library in libraries.values():
        if library.files:
            for file in library.files:
                by_file[f"{library.folder}/{file}"] = library
            if library.has_tests:
                tests_of_listed[library.folder] = library
        else:
            by_folder[library.folder] = library

    def owner(path):
        if path in by_file:
            return by_file[path], False
        parts = os.path.dirname(path).split("/")
        for length in range(len(parts), 0, -1):
            prefix = "/".join(parts[:length])
            is_test = len(parts) > length and parts[length] == "tests"
            if prefix in by_folder:
                return by_folder[prefix], is_test
            if is_test and prefix in tests_of_listed:
                return tests_of_listed[prefix], True
        return None, False

    return owner, tests_of_listed


def scanned_files(library, tests_of_listed):
    """(path from the source root, is_test) of every C++ file the library's folder holds for it."""
    folder = os.path.join(source_root, library.folder)
    if library.files:
        for file in library.files:
            yield f"{library.folder}/{file}", False
        if tests_of_listed.get(library.folder) is not library:
            return
    else:
        for entry in sorted(os.listdir(folder)):
            if CXX_FILE.search(entry) and os.path.isfile(os.path.join(folder, entry)):
                yield f"{library.folder}/{entry}", False
    tests = os.path.join(folder, "tests")
    for directory, subfolders, entries in os.walk(tests):
        subfolders.sort()
        for entry in sorted(entries):
            if CXX_FILE.search(entry):
                yield os.path.relpath(os.path.join(directory, entry), source_root), True


def resolve(including, header):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), header))
    if os.path.isfile(os.path.join(source_root, beside)):
        return beside
    if os.path.isfile(os.path.join(source_root, header)):
        return os.path.normpath(header)
    return None


def main():
    global source_root
    source_root = os.path.abspath(sys.argv[1])
    libraries = read_layers(sys.argv[3] if len(sys.argv) > 3 else sys.argv[2])
    owner, tests_of_listed = owner_map(libraries)
    faults = []

    for name in AUDIO_TIER:
        if name not in libraries:
            continue
        chain = link_path(libraries, name, lambda dep: EDITOR_LIBRARY.match(dep) is not None)
        if chain:
            faults.append(f"{libraries[name].folder}: {name} links {chain[-1]} (through {' -> '.join(chain)}), "
                          "an editor library, which the audio tier may not link")

    for library in libraries.values():
        for dep in library.deps + library.private_deps:
            if dep in libraries and libraries[dep].order >= library.order:
                faults.append(f"{library.folder}: {library.name} depends on {dep}, which is not below it")

    for library in libraries.values():
        sources_may_use = public_closure(libraries, library.deps) | set(
            dep for dep in library.private_deps if dep in libraries) | {library.name}
        tests_may_use = sources_may_use | public_closure(libraries, library.test_deps)
        for path, is_test in scanned_files(library, tests_of_listed):
            may_use = tests_may_use if is_test else sources_may_use
            with open(os.path.join(source_root, path), encoding="utf-8", errors="replace") as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    header = resolve(path, match.group(1))
                    if header is None:
                        continue
                    used, used_by_tests = owner(header)
                    if used is None:
                        continue
                    where = f"{path}:{number}"
                    if used_by_tests and (used is not library or not is_test):
                        faults.append(f"{where}: includes {header}, a test file of {used.name}")
                    elif used.name not in may_use:
                        faults.append(f"{where}: includes {header} of {used.name}, which "
                                      f"{library.name}{' tests' if is_test else ''} does not link")
                    elif (is_test and used.order > library.order and not used.is_test_support
                          and not library.is_test_support):
                        faults.append(f"{where}: includes {header} of {used.name}, which is above "
                                      f"{library.name}")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) or dependencies break the layering")
        return 1
    print(f"{len(libraries)} libraries: every include follows the dependencies")
    return 0


source_root = ""
if __name__ == "__main__":
    sys.exit(main())
