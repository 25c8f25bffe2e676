#!/usr/bin/env bash
# The real app under X (Xvfb in the test run), started on the macro page at zoom 0.9:
# after a click on the blob, Ctrl+Alt+B (sent with xdotool) shows the blob editor panel
# at the right of the window, and a second Ctrl+Alt+B hides it again. Each step is
# checked on a screenshot of the window's right-hand strip, which the panel covers.
# HOME, XDG folders and the data folder point at a temporary folder.
#
#   blob_editor_standalone.sh <app> <x11 probe> <folder for the screenshots>
# Arguments, the private home and data folder, the exit trap and fail come from the
# app tests' shared start-up.
. "$(dirname "${BASH_SOURCE[0]}")/../../app/standalone/app_test_env.sh" "$@"
command -v xdotool >/dev/null || { echo "xdotool is missing"; exit 1; }
mkdir -p "$shots"
log="$work/app.log"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="1" interfaceZoom="0.9"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"
scaled() { awk "BEGIN { print int($1 * 0.9 + 0.5) }"; }

"$app" >"$work/app.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 80); do
    kill -0 "$pid" 2>/dev/null || fail "the app exited early"
    window="$("$probe" find Rumblix "$pid")" && break
    sleep 0.25
done
[ -n "$window" ] || fail "no Rumblix window appeared"
sleep 2

shot() { "$probe" shot "$window" "$shots/$1.ppm" >/dev/null || fail "no screenshot $1"; }
shot blob_editor_before
size="$("$probe" shot "$window" "$shots/blob_editor_before.ppm")" || fail "the window is blank"
height="${size#*x}"; height="${height%% *}"
menu=$((height - 727))

# A strip the panel covers, in main-window pixels, right of where the blob can wobble.
strip="$(scaled 960) $(($(scaled 140) + menu)) $(scaled 200) $(scaled 620)"
same_as_before() { "$probe" same "$shots/blob_editor_before.ppm" "$shots/$1.ppm" $strip; }

# Give the blob the keyboard: a click on it (a press and release without a drag).
"$probe" click "$window" "$(scaled 588)" "$(($(scaled 430) + menu))" || fail "no XTest on this display"
sleep 0.5
xdotool key --window "$window" ctrl+alt+b
sleep 1.5
shot blob_editor_open
[ "$(same_as_before blob_editor_open)" -lt 50 ] || fail "Ctrl+Alt+B showed no blob editor panel at the right"

xdotool key --window "$window" ctrl+alt+b
sleep 1.5
shot blob_editor_closed
[ "$(same_as_before blob_editor_closed)" -ge 90 ] || fail "a second Ctrl+Alt+B did not hide the blob editor panel"

kill "$pid"
wait "$pid" 2>/dev/null
pid=""
echo "Ctrl+Alt+B showed the blob editor panel and hid it again"
