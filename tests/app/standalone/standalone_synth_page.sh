#!/usr/bin/env bash
# Starts the real standalone app on the synth page (zoom 0.9) on the current X display and
# checks in screenshots of its window that the page's cards stand where the page's grid
# puts them (the Filter card's colour, the 16 px gap between cards, the Sound title in the
# Synth colour, the Tone card, the volume handle, the mixer strips); then clicks with
# xdotool the Sound panel's "Sample" tab (its title in the sampler colour), the Mod panel's
# "LFO" tab (title and controls in the LFO colour) and the Super button's arrow (the
# options card over the page). HOME, XDG folders and the data
# folder point at a temporary folder.
#
#   standalone_synth_page.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"
command -v xdotool >/dev/null || { echo "xdotool is missing"; exit 1; }
printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="0" interfaceZoom="0.9"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"

start_app synth-page-start

# The page starts at (56, 56) of the main window.
card=2d2f34; gap=1d1d1f; synth=00ba61; sampler=ff8a00
shot="$shots/synth-page-start.ppm"
[ "$(near "$shot" 120 620 120 60 $card)" -ge 5000 ] || fail "no Filter card at (120, 620)"
[ "$(near "$shot" 400 620 120 60 $card)" -ge 5000 ] || fail "no Mixer card at (400, 620)"
[ "$(near "$shot" 554 380 8 200 $gap)" -ge 1000 ] || fail "no gap between the Mod card and the effects row"
[ "$(near "$shot" 88 84 100 24 $synth)" -ge 20 ] || fail "no Sound title in the Synth colour"
[ "$(near "$shot" 88 84 100 24 $sampler)" -lt 5 ] || fail "the sampler colour shows before the Sample tab is chosen"
# The oscilloscope and the spectrum draw through OpenGL into their own places in the
# zoomed window: none of the context's black clear colour shows through.
[ "$(near "$shot" 72 110 480 154 000000)" -lt 50 ] || fail "the oscilloscope is not drawn in its place (black shows)"
[ "$(near "$shot" 568 125 400 220 000000)" -lt 50 ] || fail "the spectrum is not drawn in its place (black shows)"

# The "Sample" tab button sits at about (426, 97) of the main window.
xdotool mousemove --window "$window" "$(scaled 426)" "$(($(scaled 97) + menu))" click 1 || fail "xdotool could not click"
sleep 1.5
"$probe" shot "$window" "$shots/synth-page-sample.ppm" >/dev/null || fail "the window went blank on the Sample tab"
[ "$(near "$shots/synth-page-sample.ppm" 88 84 218 24 $sampler)" -ge 20 ] || fail "no Sample tab title after the click"
[ "$(near "$shots/synth-page-sample.ppm" 88 84 100 24 $synth)" -lt 5 ] || fail "the Synth title still shows"

# The Mod panel's "LFO" tab sits at about (477, 390); its title turns the LFO colour.
lfo=ff6aa9; vol=3a71ff
[ "$(near "$shots/synth-page-sample.ppm" 88 378 60 30 $vol)" -ge 20 ] || fail "no Mod title in the envelope colour"
xdotool mousemove --window "$window" "$(scaled 477)" "$(($(scaled 390) + menu))" click 1 || fail "xdotool could not click"
sleep 1.5
"$probe" shot "$window" "$shots/synth-page-lfo.ppm" >/dev/null || fail "the window went blank on the LFO tab"
[ "$(near "$shots/synth-page-lfo.ppm" 88 378 60 30 $lfo)" -ge 20 ] || fail "no LFO tab (title colour) after the click"
[ "$(near "$shots/synth-page-lfo.ppm" 72 400 440 130 $lfo)" -ge 200 ] || fail "no LFO controls after the click"

# The Tone card, the master volume column (its grey handle) and the three mixer strips
# in their channel colours.
shot="$shots/synth-page-lfo.ppm"
[ "$(near "$shot" 640 84 300 20 25292d)" -ge 3000 ] || fail "no Tone card header"
[ "$(near "$shot" 1076 160 60 60 c8c8c8)" -ge 20 ] || fail "no master volume handle"
for c in 00ba61 ff8a00 b545ed; do
    [ "$(near "$shot" 340 620 200 140 $c)" -ge 20 ] || fail "no mixer strip in #$c"
done

# Back on the "Synth" tab (about (359, 97)), the Super button's arrow sits at about
# (350, 334); a click opens the options card over the page.
xdotool mousemove --window "$window" "$(scaled 359)" "$(($(scaled 97) + menu))" click 1 || fail "xdotool could not click"
sleep 1.5
"$probe" shot "$window" "$shots/synth-page-before-super.ppm" >/dev/null || fail "the window went blank"
xdotool mousemove --window "$window" "$(scaled 350)" "$(($(scaled 334) + menu))" click 1 || fail "xdotool could not click"
# Polled for up to 8 s: a slow machine may take a while to build and fade in the card.
shown=""
for _ in $(seq 1 16); do
    sleep 0.5
    "$probe" shot "$window" "$shots/synth-page-super.ppm" >/dev/null || fail "the window went blank with the Super options"
    # shellcheck disable=SC2046
    [ "$("$probe" same "$shots/synth-page-before-super.ppm" "$shots/synth-page-super.ppm" $(scaled 56) $(($(scaled 120) + menu)) $(scaled 600) $(scaled 400))" -lt 85 ] && { shown=1; break; }
done
[ -n "$shown" ] || fail "no Super options card after the click on its arrow"

kill -TERM "$pid"
for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
pid=""
echo "the synth page's cards at zoom 0.9; clicks showed the Sample and LFO tabs and the Super options"
exit 0
