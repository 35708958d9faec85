#!/usr/bin/env python3
"""Counts the include arrows that run against the order of the rooms.

Every library is made by pos_add_library(NAME DEPS ...) in the CMakeLists.txt of its folder; a
room may include the headers of its own folder and of the libraries below it (those it links,
directly or through others). This reads every CMakeLists.txt of the tree, then every *.cpp and
*.h of each library's folder (not its tests) under the folders named (default: common, terminal and
fileserver), and prints each include of a header whose library is not below, a count per pair of
rooms, and the total. Exit 0 when the total is 0, 1 otherwise.

Usage: tools/dev/upward-includes.py [folder ...]
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ADD = re.compile(r"pos_add_library\(\s*(\w+)((?:\s+[^)\s]+)*)\s*\)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def libraries():
    libs = {}
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if not d.startswith(("build", ".")) and d != "site"]
        if "CMakeLists.txt" not in files:
            continue
        text = re.sub(r"#[^\n]*", "", open(os.path.join(folder, "CMakeLists.txt")).read())
        for m in ADD.finditer(text):
            words = m.group(2).split()
            deps = words[words.index("DEPS") + 1:] if "DEPS" in words else []
            deps = [d for d in deps if d not in ("SOURCES",) and not d.startswith("$")]
            libs[m.group(1)] = (os.path.relpath(folder, ROOT), deps)
    return libs


def below(libs, name):
    seen, todo = set(), list(libs[name][1])
    while todo:
        d = todo.pop()
        if d in libs and d not in seen:
            seen.add(d)
            todo.extend(libs[d][1])
    return seen


def owner(libs, header):
    best = None
    for name, (folder, _) in libs.items():
        if header.startswith(folder + "/") and (best is None or len(folder) > len(libs[best][0])):
            best = name
    return best


def main(folders):
    libs = libraries()
    pairs, total = {}, 0
    for name, (folder, _) in sorted(libs.items()):
        if not any(folder == f or folder.startswith(f + "/") for f in folders):
            continue
        under = below(libs, name)
        path = os.path.join(ROOT, folder)
        for source in sorted(os.listdir(path)):
            if not source.endswith((".cpp", ".h")):
                continue
            for header in INCLUDE.findall(open(os.path.join(path, source)).read()):
                lib = owner(libs, header)
                if lib and lib != name and lib not in under:
                    print(f"{folder}/{source} ({name}) includes {header} ({lib})")
                    pairs[(name, lib)] = pairs.get((name, lib), 0) + 1
                    total += 1
    for (a, b), n in sorted(pairs.items()):
        print(f"{a} -> {b}: {n}")
    print(f"upward include arrows: {total}")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main([f.rstrip("/") for f in sys.argv[1:]] or ["common", "terminal", "fileserver"]))
