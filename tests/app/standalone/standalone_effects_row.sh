#!/usr/bin/env bash
# Starts the real standalone app on the synth page (zoom 0.9) with an empty effect chain:
# the effects row shows its "Add Effect" menu in the first slot. An XTest click on the
# menu's "Compressor" button adds the effect, and the frame that replaces the menu in
# slot 1 shows its header (power switch and name) where the menu's title was.
# HOME, XDG folders and the data folder point at a temporary folder.
#
#   standalone_effects_row.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"

printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="0" interfaceZoom="0.9" helpTipsEnabled="1" disableOpenGL="true"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"
start_app effects-before

# Main-window places: the page at (56, 56), the effects row at (496, 296) in it, so the
# row's slot 1 starts at (552, 352). In the menu the title sits at (32, 32, 100, 24) and
# "Compressor", the fourth button of the first grid row, around (232, 148).
row_x=552
row_y=352
area() { # <x> <y> <w> <h> in row pixels -> the zoomed window area below the menu bar
    echo "$(scaled $((row_x + $1))) $(($(scaled $((row_y + $2))) + menu)) $(scaled "$3") $(scaled "$4")"
}
header="$(area 16 24 224 36)"

# shellcheck disable=SC2086
[ "$("$probe" colours "$shots/effects-before.ppm" $header)" -ge 4 ] || fail "no \"Add Effect\" title in the empty row"

# The frame's header replaces the menu's title: polls for 3 s.
frame_added() {
    for _ in $(seq 1 12); do
        sleep 0.25
        "$probe" shot "$window" "$shots/effects-after.ppm" >/dev/null || continue
        # shellcheck disable=SC2086
        same="$("$probe" same "$shots/effects-before.ppm" "$shots/effects-after.ppm" $header)"
        [ "${same%%.*}" -lt 80 ] && return 0
    done
    return 1
}
sleep 1 # a freshly mapped window may miss a click that comes too early
hover_click_until "$(scaled $((row_x + 232)))" "$(($(scaled $((row_y + 148))) + menu))" frame_added \
    || fail "slot 1 still shows the menu after the click on \"Compressor\""
# shellcheck disable=SC2086
[ "$("$probe" colours "$shots/effects-after.ppm" $header)" -ge 4 ] || fail "the frame in slot 1 shows no header"
echo "effects row: a Compressor frame in slot 1"
