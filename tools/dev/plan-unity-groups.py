#!/usr/bin/env python3
"""Plans the batches of the sources that a unity build keeps out of its targets' ordinary batches.

Those sources (cmake/unity_apart.cmake, and every source of a target that pos_compile_alone names)
each declare a helper whose name another source of the target, or a header, also uses. Compiled
alone, each costs a compiler run of its own, most of it the same headers read again. Two of them
can still share a batch when neither declares a name the other one so much as mentions: then no
redefinition, no ambiguity and no silent change of which helper a call reaches is possible.

The plan: for each target, its apart sources in order, each put into the first group of fewer than
BATCH sources with which it shares no such name; each group then compiled once (-fsyntax-only) to
be sure, and split where that fails. The groups are written to cmake/unity_groups.cmake.

Usage: tools/dev/plan-unity-groups.py BUILD_DIR [BATCH]
  BUILD_DIR: a configured build folder of this checkout (its compile_commands.json).
"""
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {"operator", "const", "constexpr", "static", "inline", "int", "char", "bool", "void", "auto",
            "unsigned", "long", "short", "double", "float", "struct", "class", "enum", "union", "using",
            "template", "typename", "std", "namespace", "return", "if", "for", "while", "switch"}


def strip_code(text):
    """The text with comments, string and character literals blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(" ")
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(" ")
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def declared_names(text):
    """Names a source declares in its anonymous namespaces, and the macros it defines."""
    names = set(re.findall(r"^\s*#\s*define\s+(\w+)", text, re.M))
    code = strip_code(text)
    code = re.sub(r"^\s*#.*$", "", code, flags=re.M)
    for m in re.finditer(r"\bnamespace\s*\{", code):
        depth, i = 1, m.end()
        stmt_start = i
        while i < len(code) and depth > 0:
            c = code[i]
            if c == "{":
                if depth == 1:
                    head = code[stmt_start:i]
                    names |= head_names(head, "{")
                depth += 1
            elif c == "}":
                depth -= 1
                if depth == 1:
                    stmt_start = i + 1
            elif c == ";" and depth == 1:
                names |= head_names(code[stmt_start:i], ";")
                stmt_start = i + 1
            i += 1
    return names - KEYWORDS


def head_names(head, end):
    head = head.strip()
    if not head:
        return set()
    found = set(re.findall(r"\b(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)", head))
    found |= set(re.findall(r"\busing\s+(\w+)\s*=", head))
    if found or re.match(r"(template\s*<.*>\s*)?(struct|class|enum|union|using)\b", head, re.S):
        return found
    # A test macro's case (TEST_F(Suite, Name) {...}) declares no helper.
    if re.match(r"[A-Z_0-9]+\s*\(", head):
        return found
    # A function's or a variable's name: the last name before its parameters, its initialiser,
    # its array bound or its end.
    cut = len(head)
    for mark in "(=[{":
        k = head.find(mark)
        if k >= 0:
            cut = min(cut, k)
    before = re.sub(r"<[^<>]*>", " ", head[:cut])
    words = IDENT.findall(before)
    if words:
        found.add(words[-1])
    return found


def identifiers(text):
    return set(IDENT.findall(strip_code(text)))


def target_of(output):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return m.group(1) if m else None


def read_cmake_list(path, var):
    text = open(path).read()
    m = re.search(r"set\(" + var + r"\s+(.*?)\)", text, re.S)
    return [w for w in m.group(1).split() if w.endswith(".cpp")] if m else []


def syntax_ok(entry, members):
    args = shlex.split(entry["command"])
    at = next(i for i, a in enumerate(args) if re.search(r"(c\+\+|g\+\+|clang\+\+)$", a))
    keep = [args[at]]
    rest = iter(args[at + 1:])
    for a in rest:
        if a in ("-o", "-c", "-MF", "-MT"):
            next(rest, None)
        elif a != "-MD":
            keep.append(a)
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        for m in members:
            f.write('#include "%s"\n' % m)
        name = f.name
    try:
        r = subprocess.run(keep + ["-I" + ROOT, "-fsyntax-only", "-Werror", name],
                           cwd=entry["directory"], capture_output=True, text=True)
        return r.returncode == 0, r.stderr
    finally:
        os.unlink(name)


def main():
    build = sys.argv[1]
    batch = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    apart = read_cmake_list(os.path.join(ROOT, "cmake/unity_apart.cmake"), "pos_unity_apart")
    alone_targets = set(re.findall(r"pos_compile_alone\((\w+)\)",
                                   subprocess.run(["git", "grep", "-h", "pos_compile_alone(", "--", "*CMakeLists.txt"],
                                                  cwd=ROOT, capture_output=True, text=True).stdout))
    entries = json.load(open(os.path.join(build, "compile_commands.json")))
    by_target = {}
    for e in entries:
        path = os.path.relpath(os.path.abspath(os.path.join(e["directory"], e["file"])), ROOT)
        target = target_of(e.get("output", e["command"]))
        if path.startswith("..") or not path.endswith(".cpp") or target is None:
            continue
        if path in apart or target in alone_targets:
            by_target.setdefault(target, []).append((path, e))
    plan = []
    for target, sources in sorted(by_target.items()):
        info = {}
        for path, _ in sources:
            text = open(os.path.join(ROOT, path), errors="replace").read()
            info[path] = (declared_names(text), identifiers(text))
        groups = []
        for path, e in sources:
            names, ids = info[path]
            for g in groups:
                if len(g) >= batch:
                    continue
                if all(not (names & info[o][1]) and not (info[o][0] & ids) for o in g):
                    g.append(path)
                    break
            else:
                groups.append([path])
        entry = dict(sources)
        plan.extend((target, g, entry) for g in groups if len(g) > 1)

    def check(item):
        target, g, entry = item
        ok, err = syntax_ok(entry[g[0]], g)
        return target, g, ok, err

    final = []
    with ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        for target, g, ok, err in pool.map(check, plan):
            if ok:
                final.append((target, g))
            else:
                sys.stderr.write("group of %s does not compile, kept apart: %s\n%s\n" %
                                 (target, " ".join(g), err[:2000]))
    out = os.path.join(ROOT, "cmake/unity_groups.cmake")
    with open(out, "w") as f:
        f.write("# Written by tools/dev/plan-unity-groups.py: the sources kept out of their targets'\n"
                "# ordinary batches (cmake/unity_apart.cmake, pos_compile_alone) that can still share a\n"
                "# batch, because none of them declares a name another of its group mentions. Sources\n"
                "# in no group are compiled alone. Run the script again after adding such sources.\n")
        for target, g in final:
            f.write("pos_unity_group(%s\n  %s)\n" % (target, "\n  ".join(g)))
    grouped = sum(len(g) for _, g in final)
    total = sum(len(s) for s in by_target.values())
    print("%d of %d apart sources in %d groups; %d compiled alone" % (grouped, total, len(final), total - grouped))


if __name__ == "__main__":
    main()
