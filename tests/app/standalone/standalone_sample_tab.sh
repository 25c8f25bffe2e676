#!/usr/bin/env bash
# Starts the real standalone app on the synth page (zoom 0.9) on the current X display,
# clicks the Sound panel's "Sample" tab with XTest and checks that the empty sample state
# appears: its orange title where the Synth tab showed none. HOME, XDG folders and the
# data folder point at a temporary folder (an empty library, no sample loaded).
#
#   standalone_sample_tab.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="0" interfaceZoom="0.9"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"

start_app sample-tab-before

# orange <shot> <x> <y> <w> <h>: pixels of the sampler orange (0xff8a00) in that area.
orange() { near "$1" "$2" "$3" "$4" "$5" ff8a00 20; }

# The Sample tab's title line "Let's load a sample!": the tab fills (72, 72, 480, 280) of
# the main window, the title's line starts 116 px down it.
title="72 182 480 40"
[ "$(orange "$shots/sample-tab-before.ppm" $title)" -lt 50 ] || fail "the empty sample state shows before the click"

# The "Sample" button of the Sound panel's tab bar (main-window pixels).
settle sample-tab-before
hover_click "$(scaled 424)" "$(($(scaled 96) + menu))"
sleep 1.5
"$probe" shot "$window" "$shots/sample-tab-after.ppm" >/dev/null || fail "the window went blank on the Sample tab"
n="$(orange "$shots/sample-tab-after.ppm" $title)"
[ "$n" -ge 150 ] || fail "no \"Let's load a sample!\" title after clicking \"Sample\" ($n orange pixels)"

kill -TERM "$pid"
for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
pid=""
echo "clicked \"Sample\": the empty sample state showed ($n orange title pixels)"
exit 0
