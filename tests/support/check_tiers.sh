#!/usr/bin/env bash
# Checks that every folder includes only its own tier and the tiers below it:
#   shared/                      only shared/
#   engine/graph, parameters     shared/, engine/graph, engine/parameters
#   engine/voice                 those and engine/voice
#   engine/effects               those and engine/effects
#   engine/processor, library    shared/, the core (the four above), engine/processor, library
#   ui/foundation                everything above and ui/foundation
#   other ui/ folders            everything above and any ui/ folder
#   app/                         anything
# shared/, engine/ and library/ include no JUCE GUI module header (juce_gui_basics,
# juce_gui_extra, juce_opengl). tools/ is at the processor's tier, bench/ at the GUI's.
# Tests go by the executable they build into: those of the engine, shared code, tools and
# the library (tests/engine, shared, resources, tools, library) may reach the processor's
# tier and below, with no GUI module; those of ui/ and app/ anything. The helpers in
# tests/support count as what they include.
#
#   check_tiers.sh <project root>      prints each offending include; exit 1 if any
set -u
root="${1:?usage: check_tiers.sh <project root>}"
[ -d "$root" ] || { echo "no such folder: $root" >&2; exit 2; }
# The system's interpreter where there is one: a version manager's shim in front of it
# takes longer to start than the check takes to run, and the check's own test runs it
# many times.
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" - "$root" <<'EOF'
import os
import re
import sys

root = os.path.realpath(sys.argv[1])
sources = ("shared", "engine", "library", "ui", "app", "tools", "bench", "tests")
extensions = (".h", ".hpp", ".cpp", ".c", ".inc")
include_line = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
gui_modules = ("juce_gui_basics", "juce_gui_extra", "juce_opengl")
GUI = "a JUCE GUI module"

core = {"shared", "engine/graph", "engine/parameters"}
processor_tier = core | {"engine/voice", "engine/effects", "engine/processor", "library", "tools"}
ui_tier = processor_tier | {"ui/foundation", "ui"}
allowed = {
    "shared": {"shared"},
    "engine/graph": core,
    "engine/parameters": core,
    "engine/voice": core | {"engine/voice"},
    "engine/effects": core | {"engine/effects"},
    "engine/processor": processor_tier,
    "library": processor_tier,
    "tools": processor_tier,
    "ui/foundation": processor_tier | {"ui/foundation", GUI},
    "ui": ui_tier | {GUI},
    "bench": ui_tier | {"bench", "tests/lower", GUI},
    "app": ui_tier | {"app", GUI},
    "tests/lower": processor_tier,
    "tests/upper": ui_tier | {"app", "bench", "tests/lower", GUI},
}


def zone(path):
    """The tier folder a project path belongs to (None: not ours)."""
    parts = path.split("/")
    if parts[0] == "tests" and len(parts) > 1:
        if parts[1] == "support":
            return None
        return "tests/upper" if parts[1] in ("ui", "app", "bench") else "tests/lower"
    top = parts[0]
    if top == "engine":
        sub = "engine/" + parts[1] if len(parts) > 2 else None
        return sub if sub in allowed else "engine/processor"
    if top == "ui":
        return "ui/foundation" if len(parts) > 2 and parts[1] == "foundation" else "ui"
    return top if top in allowed else None


def resolve(including, quote, name):
    """The project path an include names, or None for a header not in the project."""
    if quote == "<":
        return None
    folder = os.path.dirname(including)
    for base in (folder, "", "tests", "tools/render"):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


includes_cache = {}


def includes_of(path):
    if path not in includes_cache:
        found = []
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = include_line.match(line)
                    if m:
                        found.append((number, m.group(1), m.group(2)))
        except OSError:
            pass
        includes_cache[path] = found
    return includes_cache[path]


def reached(quote, name, including, seen):
    """What one include brings in: tier folders and the GUI modules. Test helpers in
    tests/support stand for what they include themselves."""
    if quote == "<":
        return {GUI} if name.split("/")[0] in gui_modules else set()
    target = resolve(including, quote, name)
    if target is None:
        return set()
    if not target.startswith("tests/support/"):
        z = zone(target)
        return {z} if z else set()
    if target in seen:
        return set()
    seen.add(target)
    result = set()
    for _, q, n in includes_of(target):
        result |= reached(q, n, target, seen)
    return result


hits = []
for top in sources:
    for folder, dirs, files in os.walk(os.path.join(root, top)):
        dirs.sort()
        for file in sorted(files):
            if not file.endswith(extensions):
                continue
            path = os.path.relpath(os.path.join(folder, file), root)
            own = zone(path)
            if own is None:
                continue  # test helpers are checked where they are used
            for number, quote, name in includes_of(path):
                bad = sorted(reached(quote, name, path, set()) - allowed[own] - {own})
                if bad:
                    closing = ">" if quote == "<" else '"'
                    hits.append(f"{path}:{number}: {quote}{name}{closing} reaches {', '.join(bad)}")

if hits:
    print("Includes against the tiers:")
    print("\n".join(hits))
    sys.exit(1)
print("every folder includes only its own tier and the tiers below")
EOF
