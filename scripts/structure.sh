#!/usr/bin/env bash
# Prints the shape of the source tree, for reviews of changes that move code:
#   - lines of C++ per top-level folder (headers and sources, tests and tools apart);
#   - include circles: within each folder, the groups of file pairs (a .h with its .cpp) that
#     reach each other through #include, which a reader cannot take in one at a time;
#   - call circles (with a build folder): within each library, the groups of source files whose
#     compiled objects call each other, however the headers hide it (a function declared in
#     one file pair and defined in another, a global reached through an accessor);
#   - repeated code: runs of 6 or more identical lines (blank lines, comments, includes and lone
#     braces left out) that stand in two places.
# Usage: scripts/structure.sh [checkout folder, default: this one] [its build folder, default:
# build/release inside it, when there]. Needs python3 and binutils.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
build=${2:-$root/build/release}
cd "$root"
git ls-files '*.cpp' '*.h' '*.c' | STRUCTURE_BUILD=$build python3 -c '
import collections, os, re, sys

files = [f for f in sys.stdin.read().split() if os.path.isfile(f)]
text = {f: open(f, encoding="utf-8", errors="replace").read().splitlines() for f in files}

print("## Lines of C++ per folder")
lines = collections.Counter()
for f, body in text.items():
    parts = f.split("/")
    key = "/".join(parts[:2]) if parts[0] in ("tests", "tools") and len(parts) > 2 else parts[0]
    lines[key] += len(body)
for key in sorted(lines):
    print(f"{lines[key]:7d}  {key}")
print(f"{sum(lines.values()):7d}  in all")

print("\n## Include circles between file pairs of one folder")
include = re.compile(r"^\s*#\s*include\s+\"([^\"]+)\"")
def unit(path):
    return os.path.splitext(path)[0]
edges = collections.defaultdict(set)
for f, body in text.items():
    for line in body:
        m = include.match(line)
        if not m:
            continue
        target = m.group(1)
        for candidate in (target, os.path.join(os.path.dirname(f), target)):
            if candidate in text and os.path.dirname(candidate) == os.path.dirname(f) and unit(candidate) != unit(f):
                edges[unit(f)].add(unit(candidate))

sys.setrecursionlimit(10000)

def circles_of(edges):
    index, low, stack, onstack, found = {}, {}, [], set(), []
    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v); onstack.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w); low[v] = min(low[v], low[w])
            elif w in onstack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop(); onstack.discard(w); group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                found.append(sorted(group))
    for v in sorted(edges):
        if v not in index:
            visit(v)
    return sorted(found)

circles = circles_of(edges)
for group in circles:
    print("  " + " <-> ".join(group))
print(f"{len(circles)} circle(s)")

build = os.environ["STRUCTURE_BUILD"]
if os.path.isdir(build):
    import subprocess
    print("\n## Call circles between the source files of one library (compiled objects in " + build + ")")
    found_any = 0
    for dirpath, _, names in sorted(os.walk(build)):
        objects = sorted(n for n in names if n.endswith(".cpp.o"))
        if not dirpath.endswith(".dir") or len(objects) < 2 or "/tests/" in dirpath + "/":
            continue
        defined, wanted = {}, {}
        for o in objects:
            path = os.path.join(dirpath, o)
            out = subprocess.run(["nm", "-P", path], capture_output=True, text=True).stdout.splitlines()
            defined[o] = {l.split()[0] for l in out if len(l.split()) > 1 and l.split()[1] in "TDBRVWu"}
            wanted[o] = {l.split()[0] for l in out if len(l.split()) > 1 and l.split()[1] == "U"}
        owner = {}
        for o, symbols in defined.items():
            for sym in symbols:
                owner.setdefault(sym, o)
        edges = collections.defaultdict(set)
        for o, symbols in wanted.items():
            for sym in symbols:
                if sym in owner and owner[sym] != o:
                    edges[o].add(owner[sym])
        for group in circles_of(edges):
            found_any += 1
            library = os.path.basename(dirpath)[:-4]
            print(f"  {library}: " + " <-> ".join(g[:-2] for g in group))
    print(f"{found_any} circle(s)")

print("\n## Repeated code: runs of 6 or more identical lines in two places")
def meaningful(line):
    s = line.strip()
    return s and not s.startswith(("//", "/*", "*", "#include")) and s not in ("{", "}", "};", "})", "});")
window = 6
seen = collections.defaultdict(list)
for f, body in text.items():
    kept = [(n + 1, " ".join(l.split())) for n, l in enumerate(body) if meaningful(l)]
    for i in range(len(kept) - window + 1):
        key = "\n".join(t for _, t in kept[i:i + window])
        seen[key].append((f, kept[i][0]))
pairs = collections.Counter()
for places in seen.values():
    files_here = sorted({f for f, _ in places})
    if len(places) > 1:
        for a in range(len(files_here)):
            for b in range(a, len(files_here)):
                if a != b or sum(1 for f, _ in places if f == files_here[a]) > 1:
                    pairs[(files_here[a], files_here[b])] += 1
for (a, b), runs in pairs.most_common(15):
    print(f"  {runs:4d} shared windows  {a}  ~  {b}")
print(f"{len(pairs)} pair(s) of files sharing runs")
'
