#!/usr/bin/env bash
# The tier check on scratch trees: a small tree that keeps the tiers passes; each
# forbidden include added to it alone fails, naming the file; and a forbidden file
# added to a copy of the real tree (links to its files, the tree itself untouched) is
# reported too.
#
#   check_tiers_test.sh <check_tiers.sh> <project root>
set -u
check="$1"
project="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# put <tree> <file> <line>...: writes a file of include lines.
put() {
    local tree="$1" file="$2"
    shift 2
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$@" > "$tree/$file"
}

# A tree that keeps the tiers, with each kind of include that is allowed.
clean="$scratch/clean"
put "$clean" shared/ids/Ids.h '#pragma once'
put "$clean" engine/graph/ModuleBase.h '#include "shared/ids/Ids.h"' '#include <juce_audio_processors/juce_audio_processors.h>'
put "$clean" engine/parameters/Param.h '#include "engine/graph/ModuleBase.h"'
put "$clean" engine/voice/Osc.h '#include "engine/graph/ModuleBase.h"' '#include "engine/parameters/Param.h"'
put "$clean" engine/voice/Osc.cpp '#include "Osc.h"'
put "$clean" engine/effects/Fx.h '#include "engine/parameters/Param.h"'
put "$clean" engine/processor/Manager.h '#include "engine/voice/Osc.h"' '#include "engine/effects/Fx.h"' '#include "library/Preset.h"'
put "$clean" library/Preset.h '#include "engine/processor/Manager.h"'
put "$clean" ui/foundation/Knob.h '#include "library/Preset.h"' '#include <juce_gui_basics/juce_gui_basics.h>'
put "$clean" ui/editor/Editor.h '#include "ui/foundation/Knob.h"'
put "$clean" ui/main/Window.h '#include "ui/editor/Editor.h"' '#include "../foundation/Knob.h"' '#include <juce_opengl/juce_opengl.h>'
put "$clean" app/standalone/App.h '#include "ui/main/Window.h"'
put "$clean" tools/render/Render.h '#include "engine/processor/Manager.h"'
put "$clean" bench/ui/WindowBench.cpp '#include "ui/main/Window.h"' '#include "support/GuiHelper.h"'
put "$clean" tests/support/Counter.h '#include "shared/ids/Ids.h"'
put "$clean" tests/support/GuiHelper.h '#include "ui/editor/Editor.h"' '#include "Counter.h"'
put "$clean" tests/engine/voice/OscTest.cpp '#include "engine/voice/Osc.h"' '#include "support/Counter.h"'
put "$clean" tests/engine/processor/ManagerTest.cpp '#include "Render.h"'
put "$clean" tests/ui/main/WindowTest.cpp '#include "support/GuiHelper.h"' '#include "ui/main/Window.h"'
put "$clean" tests/app/standalone/AppTest.cpp '#include "app/standalone/App.h"' '#include "support/GuiHelper.h"'

if ! out="$("$check" "$clean" 2>&1)"; then
    fail "a tree that keeps the tiers is refused: $out"
fi

# Each case: the file added to the clean tree, the include it holds.
forbidden=(
    'engine/voice/Bad.cpp|#include "ui/main/Window.h"'
    'engine/voice/Bad.cpp|#include <juce_gui_basics/juce_gui_basics.h>'
    'engine/voice/Bad.cpp|#include "../processor/Manager.h"'
    'engine/voice/Bad.cpp|#include "engine/effects/Fx.h"'
    'engine/graph/Bad.cpp|#include "engine/voice/Osc.h"'
    'engine/parameters/Bad.cpp|#include "library/Preset.h"'
    'engine/effects/Bad.cpp|#include "engine/processor/Manager.h"'
    'shared/ids/Bad.h|#include "engine/graph/ModuleBase.h"'
    'engine/processor/Bad.cpp|#include "ui/foundation/Knob.h"'
    'library/Bad.cpp|#include <juce_gui_extra/juce_gui_extra.h>'
    'library/Bad.cpp|#  include "app/standalone/App.h"'
    'ui/foundation/Bad.cpp|#include "ui/main/Window.h"'
    'ui/main/Bad.cpp|#include "app/standalone/App.h"'
    'tools/render/Bad.cpp|#include "ui/editor/Editor.h"'
    'tests/engine/voice/BadTest.cpp|#include "support/GuiHelper.h"'
    'tests/library/BadTest.cpp|#include "ui/main/Window.h"'
)
for case in "${forbidden[@]}"; do
    file="${case%%|*}"
    line="${case#*|}"
    tree="$scratch/case"
    rm -rf "$tree"
    cp -r "$clean" "$tree"
    put "$tree" "$file" "$line"
    if out="$("$check" "$tree" 2>&1)"; then
        fail "passed with $file: $line"
    elif ! grep -q "^$file:1:" <<< "$out"; then
        fail "$file: $line was not named: $out"
    fi
done

# The real tree, mirrored as links, with an engine file reaching the main window and
# another the GUI module.
real="$scratch/real"
mkdir -p "$real"
for top in shared engine library ui app tools bench tests; do
    [ -d "$project/$top" ] && cp -rs "$(cd "$project/$top" && pwd)" "$real/$top"
done
put "$real" engine/voice/ScratchWindow.cpp '#include "ui/main/MainWindow.h"'
put "$real" engine/voice/ScratchGui.cpp '#include <juce_gui_basics/juce_gui_basics.h>'
if out="$("$check" "$real" 2>&1)"; then
    fail "the real tree with forbidden includes passed"
else
    for file in engine/voice/ScratchWindow.cpp engine/voice/ScratchGui.cpp; do
        grep -q "^$file:1:" <<< "$out" || fail "$file was not named in the real tree"
    done
fi
[ -e "$project/engine/voice/ScratchWindow.cpp" ] && fail "the real tree was written to"

if [ "$failures" -gt 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "the tier check passes a clean tree and fails ${#forbidden[@]} forbidden includes and the real tree's"
