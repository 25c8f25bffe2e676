#!/usr/bin/env bash
# Starts the real standalone app on the synth page (zoom 0.9) with an empty effect chain
# and builds a chain of four effects with xdotool clicks: "Distortion" in the "Add Effect"
# menu, then each frame's "+" button and "Compressor", "Pedals" and "Tape" in the menu it
# opens. After every step a screenshot must show the panel of that effect drawn inside
# its frame, at the place the row's layout gives (the row scrolls to its right end when
# the menu opens past the second slot); at the end a click on the left end of the
# navigation strip scrolls back to the first two frames. Every wait polls screenshots up
# to a deadline. HOME, XDG folders and the data folder point at a temporary folder.
#
#   standalone_effect_panels.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"
command -v xdotool >/dev/null || { echo "xdotool is missing"; exit 1; }

printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="0" interfaceZoom="0.9" helpTipsEnabled="1" disableOpenGL="true"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"
start_app effect-panels-start

# Main-window places (unzoomed): the page at (56, 56), the effects row's viewport at
# (496, 296) in it and 624 px wide, so a frame at row position x stands at main-window
# x 552 + x - view, y 352, where view is how far the row is scrolled. Frames are 256 px
# wide every 240 px; each holds its card at (16, 16, 224, 384) and its panel at
# (16, 65, 224, 295). The menu takes a frame's place; its buttons are a 4 x 2 grid:
# Distortion, Tape, Crusher, Compressor / Waveshaper, Noise, Pedals.
row_x=552
row_y=352
deadline=20 # seconds a step may take on a slow machine

# click_at <x> <y> in main-window pixels; then the pointer rests in the gap between the
# Sound and Mod cards, so no hover look or tooltip covers what the next check reads.
click_at() {
    xdotool mousemove --window "$window" "$(scaled "$1")" "$(($(scaled "$2") + menu))" click 1 \
        mousemove --window "$window" "$(scaled 300)" "$(($(scaled 359) + menu))" || fail "xdotool could not click"
}

# zoomed <v>: a non-negative main-window coordinate at zoom 0.9, as "scaled" gives it
# but without a process per call (the checks below run often).
zoomed() { echo $((($1 * 9 + 5) / 10)); }

# check <shot> <frame x> <x,y,w,h,rrggbb,min[,max]>...: counts the pixels of each area
# (frame pixels, scaled into the shot below the menu bar) within 5 of the colour in
# red, green and blue, and prints the areas whose count falls outside [min, max].
check() {
    local shot="$1" fx="$2" spec x y w h colour low high x0 y0 n
    shift 2
    for spec in "$@"; do
        IFS=, read -r x y w h colour low high <<<"$spec"
        x0=$(zoomed $((fx + x)))
        y0=$(zoomed $((row_y + y)))
        n="$("$probe" near "$shot" "$x0" $((y0 + menu)) $(($(zoomed $((fx + x + w))) - x0)) \
            $(($(zoomed $((row_y + y + h))) - y0)) "$colour" 5)" || n=-1
        [ "$n" -ge "$low" ] && [ "$n" -le "${high:-999999999}" ] || echo "$spec: $n"
    done
}

# Areas in frame pixels (x, y, w, h, colour, fewest[, most]), unzoomed sizes:
# the 16 px gap left of the card, the card's lower part behind the knobs, and for each
# panel what only it draws: the distortion's bolt (no tape body) over a row of knobs, the compressor's
# threshold pad and the input bar its history starts with at the display's left edge,
# the pedal drawing with one knob in the middle (none at the left), the tape machine's
# grey body and yellow reels.
frame=("3,100,10,250,1d1d1f,1800" "20,300,216,60,2d2f34,5000")
distortion=("96,75,64,95,fcc400,500" "96,75,64,95,515457,0,100" "30,250,60,50,3f3f41,200" "96,250,60,50,3f3f41,200")
compressor=("96,75,64,95,a88711,400" "96,75,64,95,fcc400,0,200" "18,210,5,35,505457,60")
pedals=("96,75,64,95,fcc400,800" "30,250,60,50,3f3f41,0,20")
tape=("96,75,64,95,515457,1500" "96,75,64,95,fcc400,200")
# The menu's title "Add Effect" in the secondary text colour.
menu_title="32,32,100,24,92969e,20"

step=0
# expect <what> <frame x> <areas>...: polls screenshots until every area holds; the
# last shot stays as <step>-<what>.ppm.
expect() {
    local what="$1" fx="$2"
    shift 2
    step=$((step + 1))
    local shot="$shots/effect-panels-$step-$what.ppm" bad="" end=$((SECONDS + deadline))
    while :; do
        if "$probe" shot "$window" "$shot" >/dev/null; then
            bad="$(check "$shot" "$fx" "$@")"
            [ -z "$bad" ] && return 0
        fi
        [ "$SECONDS" -ge "$end" ] && break
        sleep 0.25
    done
    fail "$what: not drawn at x $fx; areas off (area: count): $bad"
}

# pick <frame x of the menu> <button x> <button y> <name>: points at a menu button,
# waits for its hover colour (the window takes pointer events), then clicks it.
pick() {
    local mx="$1" bx="$2" by="$3" name="$4"
    xdotool mousemove --window "$window" "$(scaled $((mx + bx)))" "$(($(scaled $((row_y + by))) + menu))" \
        || fail "xdotool could not move the pointer"
    expect "hover-$name" "$mx" "$((bx - 20)),$((by - 40)),40,80,5a522e,500"
    click_at $((mx + bx)) $((row_y + by))
}

# Slot 1, row not scrolled: the menu, then Distortion.
expect menu-in-slot-1 "$row_x" "$menu_title"
pick "$row_x" 40 148 Distortion
expect distortion-in-slot-1 "$row_x" "${frame[@]}" "${distortion[@]}"

# Each frame's "+" sits at (208, 368, 24, 24) of it and opens the menu in the next slot.
plus() { click_at $(($1 + 220)) $((row_y + 380)); }

# Slot 2 (row x 240) still fits the 624 px view: no scrolling.
plus "$row_x"
expect menu-in-slot-2 $((row_x + 240)) "$menu_title"
pick $((row_x + 240)) 232 148 Compressor
expect compressor-in-slot-2 $((row_x + 240)) "${frame[@]}" "${compressor[@]}"

# Slot 3 (row x 480): the row grows to 752 px and the view moves to its right end (128);
# with three frames it is 736 px wide and the view keeps as far as it can (112).
plus $((row_x + 240))
expect menu-in-slot-3 $((row_x + 480 - 128)) "$menu_title"
pick $((row_x + 480 - 128)) 168 321 Pedals
expect pedals-in-slot-3 $((row_x + 480 - 112)) "${frame[@]}" "${pedals[@]}"
expect compressor-beside-pedals $((row_x + 240 - 112)) "${compressor[@]}"

# Slot 4 (row x 720): 992 px, view 368; with four frames 976 px, view 352.
plus $((row_x + 480 - 112))
expect menu-in-slot-4 $((row_x + 720 - 368)) "$menu_title"
pick $((row_x + 720 - 368)) 104 148 Tape
expect tape-in-slot-4 $((row_x + 720 - 352)) "${frame[@]}" "${tape[@]}"
expect pedals-beside-tape $((row_x + 480 - 352)) "${frame[@]}" "${pedals[@]}"

# The navigation strip spans (10, 411, 604, 35) of the effects panel: a press left of
# its view outline jumps the view to the row's start.
click_at $((row_x + 10)) $((row_y + 428))
expect distortion-after-scrolling-back "$row_x" "${frame[@]}" "${distortion[@]}"
expect compressor-after-scrolling-back $((row_x + 240)) "${frame[@]}" "${compressor[@]}"

kill -TERM "$pid"
for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
pid=""
echo "effect panels: Distortion, Compressor, Pedals and Tape each drawn in its frame"
exit 0
