#!/usr/bin/env bash
# Starts the real standalone app on the synth page (zoom 0.9) on the current X display.
# First the top bar's macro edit button (XTest click) slides the macro edit dialog in,
# showing its empty-state picture, and a second click takes it away again. Then it
# clicks the side bar's "Macros" button and watches the top of the window:
# the top bars must pass through in-between frames (the slide) and end with the
# macro-page top bar in place; the page choice is saved as "openPanel" 1 on quitting.
# HOME, XDG folders and the data folder point at a temporary folder.
#
#   standalone_slide.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="0" interfaceZoom="0.9"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"

start_app slide-before

# The macro edit button's centre in main-window pixels is (1147, 28); the dialog slides
# in over the right 410 pixels below the top bar.
dialog="$(scaled 780) $(($(scaled 150) + menu)) $(scaled 380) $(scaled 500)"
cp "$shots/slide-before.ppm" "$shots/slide-page.ppm"
# wait_for <shot name> <test>: shots every half second for up to 6 s until the test holds
# on the share of the dialog's area that still looks as the synth page did.
wait_for() {
    local name="$1" test="$2"
    for _ in $(seq 1 12); do
        sleep 0.5
        "$probe" shot "$window" "$shots/$name.ppm" >/dev/null || fail "the window went blank ($name)"
        n="$("$probe" same "$shots/slide-page.ppm" "$shots/$name.ppm" $dialog)"
        [ "$n" $test ] && return 0
    done
    return 1
}
sleep 1 # a freshly mapped window may miss a click that comes too early
hover_click_until "$(scaled 1147)" "$(($(scaled 28) + menu))" wait_for macro-edit-open "-lt 50" \
    || fail "no macro edit dialog over the page after the click"
[ "$("$probe" colours "$shots/macro-edit-open.ppm" $dialog)" -ge 16 ] || fail "the macro edit dialog shows no picture"
"$probe" click "$window" "$(scaled 1147)" "$(($(scaled 28) + menu))"
wait_for slide-before "-ge 90" || fail "the macro edit dialog stayed after the second click"
sleep 0.5
"$probe" shot "$window" "$shots/slide-before.ppm" >/dev/null || fail "the window went blank after closing the dialog"

# The "Macros" button's centre in main-window pixels is (28, 428).
hover_click "$(scaled 28)" "$(($(scaled 428) + menu))"
for i in $(seq 1 12); do
    "$probe" shot "$window" "$shots/slide-$i.ppm" >/dev/null
done
# The band of the two top bars: (0, 0, 1176, 104) in main-window pixels.
band() { "$probe" same "$1" "$2" 0 "$menu" 1058 "$(scaled 104)"; }
# The slide's end, polled: on a loaded machine the app may take a few seconds to get there.
for _ in $(seq 1 16); do
    sleep 0.5
    "$probe" shot "$window" "$shots/slide-after.ppm" >/dev/null || fail "the window went blank after the click"
    [ "$(band "$shots/slide-before.ppm" "$shots/slide-after.ppm")" -lt 60 ] && break
done
sleep 0.5 # the last frames of the slide settle
"$probe" shot "$window" "$shots/slide-after.ppm" >/dev/null || fail "the window went blank after the click"
[ "$(band "$shots/slide-before.ppm" "$shots/slide-after.ppm")" -lt 60 ] || fail "the top of the window did not change"
between=0
for i in $(seq 1 12); do
    a="$(band "$shots/slide-$i.ppm" "$shots/slide-before.ppm")"
    b="$(band "$shots/slide-$i.ppm" "$shots/slide-after.ppm")"
    [ "$a" -lt 97 ] && [ "$b" -lt 97 ] && between=$((between + 1))
done
[ "$between" -ge 1 ] || fail "no frame between the two top bars: they jumped instead of sliding"
[ "$("$probe" colours "$shots/slide-after.ppm" 0 "$menu" 1058 "$(scaled 104)")" -ge 4 ] \
    || fail "nothing drawn where the macro-page top bar belongs"

kill -TERM "$pid"
for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
pid=""
grep -q 'openPanel="1"' "$RUMBLIX_DATA_DIR/settings.xml" || fail "the macro page was not stored as the open page"
echo "clicked Macros: the top bars slid ($between frames between), the macro page is stored"
exit 0
