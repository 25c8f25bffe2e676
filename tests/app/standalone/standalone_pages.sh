#!/usr/bin/env bash
# Starts the real standalone app on the current X display once per start page ("openPanel"
# 0 and 1 in the data folder's settings.xml, zoom 0.9) and checks in a screenshot of its
# window that the frame is where the main window's layout puts it, scaled by 0.9:
#  page 0: the side bar, the top bar with both macro knobs and the help strip show
#          something;
#  page 1: the macro-page top bar shows something across the top, the macro knobs'
#          arcs stand at both sides and the shaded 3-D blob fills the centre;
#  page 1 again with "disableOpenGL": the page opens without OpenGL, draws its arcs,
#          and the app quits cleanly.
# HOME, XDG folders and the data folder point at a temporary folder.
#
#   standalone_pages.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"


# colours <page> <x> <y> <w> <h>: distinct colours in that area of the page's shot, in
# main-window pixels (scaled by 0.9 here); the editor sits below the shell's menu bar.
colours() {
    local s=0.9
    "$probe" colours "$shots/standalone-page$1.ppm" \
        "$(awk "BEGIN { print int($2 * $s + 0.5) }")" "$(awk "BEGIN { print int($3 * $s + 0.5) + $menu }")" \
        "$(awk "BEGIN { print int($4 * $s) }")" "$(awk "BEGIN { print int($5 * $s) }")"
}

for page in 0 1 1nogl; do
    gl=false
    [ "$page" = 1nogl ] && gl=true
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="%s" interfaceZoom="0.9" helpTipsEnabled="1" disableOpenGL="%s"/>\n' \
        "${page%nogl}" "$gl" >"$RUMBLIX_DATA_DIR/settings.xml"
    log="$work/app-$page.log"
    "$app" >"$log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 80); do
        kill -0 "$pid" 2>/dev/null || fail "the app exited early"
        window="$("$probe" find Rumblix "$pid")" && break
        sleep 0.25
    done
    [ -n "$window" ] || fail "no Rumblix window appeared"
    # Let it paint (a loaded machine may take a while).
    size=""
    for _ in $(seq 1 16); do
        sleep 0.5
        size="$("$probe" shot "$window" "$shots/standalone-page$page.ppm")" && [ "${size%%x*}" = 1058 ] && break
        size=""
    done
    [ -n "$size" ] || fail "page $page: the window stays blank or never takes its zoomed width"
    sleep 1
    size="$("$probe" shot "$window" "$shots/standalone-page$page.ppm")" || fail "page $page: the window went blank"
    echo "page $page: $size"
    kill -TERM "$pid"
    for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
    wait "$pid" || fail "page $page: the app exited with an error"
    pid=""
    # The shell's menu bar sits above the 1058 x 727 editor.
    width="${size%%x*}"
    height="${size#*x}"; height="${height%% *}"
    [ "$width" -eq 1058 ] && [ "$height" -ge 727 ] || fail "page $page: the window does not hold a 1058 x 727 editor ($size)"
    menu=$((height - 727))
done

# Something drawn (more than a flat fill) in each area that must show a bar or the strip.
shows() { [ "$(colours "$@")" -ge 4 ]; }
shows 0 0 0 56 808       || fail "page 0: nothing drawn in the side bar (0, 0, 56, 808)"
shows 0 56 0 1120 56     || fail "page 0: nothing drawn in the top bar (56, 0, 1120, 56)"
shows 0 72 762 40 36     || fail "page 0: nothing drawn at the help strip's button (72, 762, 40, 36)"
shows 0 888 8 280 40     || fail "page 0: no macro knobs in the top bar (888, 8, 280, 40)"
shows 1 0 0 1176 104     || fail "page 1: nothing drawn in the macro-page top bar (0, 0, 1176, 104)"
shows 1 113 153 236 562  || fail "page 1: no arc for macro A (113, 153, 236, 562)"
shows 1 827 153 236 562  || fail "page 1: no arc for macro B (827, 153, 236, 562)"
# The blob is lit and shaded: many colours where the flat page background would have one.
[ "$(colours 1 440 300 296 220)" -ge 64 ] || fail "page 1: no shaded blob in the centre (440, 300, 296, 220)"
shows 1nogl 113 153 236 562 || fail "page 1 without OpenGL: no arc for macro A"
echo "side bar, top bar with macro knobs and help strip on page 0; the macro-page top bar, both arcs and the blob on page 1, also without OpenGL; at zoom 0.9"
exit 0
