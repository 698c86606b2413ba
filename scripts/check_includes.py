#!/usr/bin/env python3
"""Checks the include rules that keep the subsystems apart.

- A file under X/ui/ includes only X/, X/ui/, app/ui/, engine folders and platform/; never another
  subsystem's ui/ folder. app/ui/wiring.cpp, which registers every subsystem (and the split
  frame's pane factories), is the exception.
- The two panes (display/ui/quavelon_view*, layers/ui/wave_view*) include no page header.
- No include circle runs through two subsystems: each .h is joined with its .cpp into one unit, the
  shell (app/) and platform/ are left out, and every strongly connected group of units must lie in
  one subsystem.
- GetPageAs<CPageX> is used only inside the subsystem that defines CPageX, and no file casts a page
  (GetPage's result or any other pointer) to another subsystem's page class.

Includes are read in both forms ("x.h" and <x.h>) and a relative path ("../../display/ui/x.h",
"x.h" beside the file) is resolved against the including file's folder before the rules apply.

Prints each offence with its file and line and exits 1 when there is one. With --baseline FILE, the
offences listed in FILE (one key a line, as --write-baseline writes them) are known ones that are
still being removed: only an offence not in the list fails, and a listed one that is gone is
reported so that the list can shrink.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
if "--root" in sys.argv:
    # Another tree to check (the check's own test gives it a small tree of offending files).
    ROOT = os.path.abspath(sys.argv[sys.argv.index("--root") + 1])
    del sys.argv[sys.argv.index("--root"):sys.argv.index("--root") + 2]
SUBSYSTEMS = ["app", "analysis", "display", "audio_io", "layers", "datafiles", "alignment", "annotation",
              "synthesis", "statistics", "corpus", "search", "lessons", "eeg", "platform"]
SHELL_EXCEPTIONS = {"app/ui/wiring.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')
PANE = re.compile(r'^(display/ui/quavelon_view[^/]*|layers/ui/wave_view[^/]*)$')
PAGE_HEADER = re.compile(r'(^|/)page_[^/]*\.h$')
GET_PAGE_AS = re.compile(r'GetPageAs<\s*(C\w+)\s*>')
CLASS_DEF = re.compile(r'^\s*class\s+(CPage\w+)\b[^;]*$')
# A pointer cast to a page class: static_cast<CPageX*>, dynamic_cast, qobject_cast, reinterpret_cast,
# and the C form (CPageX*)expr.
PAGE_CAST = re.compile(r'(?:(?:static|dynamic|reinterpret|const|qobject)_cast\s*<\s*(?:const\s+)?(CPage\w+)\s*\*\s*>'
                       r'|\(\s*(?:const\s+)?(CPage\w+)\s*\*\s*\)\s*[\w(])')


def sources():
    for sub in SUBSYSTEMS:
        base = os.path.join(ROOT, sub)
        for dirpath, _, files in os.walk(base):
            for f in files:
                if f.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(dirpath, f), ROOT).replace(os.sep, "/")


def read_lines(rel):
    with open(os.path.join(ROOT, rel), encoding="utf-8", errors="replace") as fh:
        return fh.read().splitlines()


def resolve(rel, inc, known):
    """The repository path an include names: beside the including file first (as the compiler looks
    for a quoted name), then from the repository's root; normalised, so "../" steps are followed."""
    beside = os.path.normpath(os.path.join(os.path.dirname(rel), inc)).replace(os.sep, "/")
    if beside in known:
        return beside
    rooted = os.path.normpath(inc).replace(os.sep, "/")
    if rooted in known or not inc.startswith("."):
        return rooted
    return beside


def unit_of(rel):
    return os.path.splitext(rel)[0]


def main():
    files = sorted(sources())
    known = set(files)
    offences = []
    edges = defaultdict(set)
    page_home = {}
    page_uses = []
    for rel in files:
        sub = rel.split("/")[0]
        in_ui = rel.split("/")[1:2] == ["ui"]
        for n, line in enumerate(read_lines(rel), 1):
            m = INCLUDE.match(line)
            if m:
                inc = resolve(rel, m.group(1) or m.group(2), known)
                if inc in known:
                    edges[unit_of(rel)].add(unit_of(inc))
                parts = inc.split("/")
                if in_ui and len(parts) > 2 and parts[1] == "ui" and parts[0] not in (sub, "app", "platform") \
                        and rel not in SHELL_EXCEPTIONS:
                    offences.append((f"{rel} includes {inc}", f"{rel}:{n}: includes another subsystem's interface header {inc}"))
                if sub == "app" and in_ui and len(parts) > 2 and parts[1] == "ui" and parts[0] not in ("app", "platform") \
                        and rel not in SHELL_EXCEPTIONS:
                    pass  # reported above
                if PANE.match(rel) and PAGE_HEADER.search(inc):
                    offences.append((f"{rel} pane-includes {inc}", f"{rel}:{n}: a pane includes the page header {inc}"))
            c = CLASS_DEF.match(line)
            if c and rel.endswith(".h"):
                page_home.setdefault(c.group(1), sub)
            for g in GET_PAGE_AS.finditer(line):
                page_uses.append((rel, n, g.group(1), "GetPageAs"))
            for g in PAGE_CAST.finditer(line):
                page_uses.append((rel, n, g.group(1) or g.group(2), "cast"))
    for rel, n, cls, how in page_uses:
        home = page_home.get(cls)
        if home and home != rel.split("/")[0] and rel not in SHELL_EXCEPTIONS:
            if how == "GetPageAs":
                offences.append((f"{rel} GetPageAs {cls}", f"{rel}:{n}: GetPageAs<{cls}> reaches into {home}'s page"))
            else:
                offences.append((f"{rel} casts to {cls}", f"{rel}:{n}: a cast to {cls} reaches into {home}'s page"))

    # Include circles through two subsystems (Tarjan's strongly connected components).
    nodes = sorted({u for u in edges} | {v for vs in edges.values() for v in vs})
    nodes = [u for u in nodes if u.split("/")[0] not in ("app", "platform")]
    keep = set(nodes)
    index, low, stack, on_stack, comps = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(100000)

    def strong(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, ()):
            if w not in keep:
                continue
            if w not in index:
                strong(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            comps.append(comp)

    for v in nodes:
        if v not in index:
            strong(v)
    for comp in comps:
        subs = sorted({u.split("/")[0] for u in comp})
        if len(subs) > 1:
            offences.append((f"circle {' '.join(subs)}",
                             f"include circle through {', '.join(subs)} ({len(comp)} units): " + " ".join(sorted(comp))))

    args = sys.argv[1:]
    if args[:1] == ["--write-baseline"]:
        with open(args[1], "w", encoding="utf-8") as fh:
            fh.write("".join(f"{key}\n" for key in sorted({k for k, _ in offences})))
        return 0
    known = set()
    if args[:1] == ["--baseline"]:
        with open(args[1], encoding="utf-8") as fh:
            known = {line.strip() for line in fh if line.strip()}
    new = [text for key, text in offences if key not in known]
    gone = sorted(known - {k for k, _ in offences})
    for text in new:
        print(text)
    for key in gone:
        print(f"no longer found (remove it from the list): {key}")
    print(f"{len(offences)} offences, {len(offences) - len(new)} of them known, {len(new)} new")
    return 1 if new else 0


if __name__ == "__main__":
    sys.exit(main())
