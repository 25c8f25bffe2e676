#!/usr/bin/env bash
# The real app under X (Xvfb in the test run): a click on the top bar's preset button
# opens the preset browser, a click outside its panel closes it, and Shift+S opens the
# save dialog. Each step is checked on a screenshot of the window: the browser's search
# bar colour (0x919191) fills the strip where the bar sits, the save dialog's panel
# colour (0x24262b) its panel. HOME, XDG folders and the data folder point at a temporary folder.
#
#   browser_standalone.sh <app> <x11 probe> <folder for the screenshots>
# Arguments, the private home and data folder, the exit trap and fail come from the
# app tests' shared start-up.
. "$(dirname "${BASH_SOURCE[0]}")/../../app/standalone/app_test_env.sh" "$@"
command -v xdotool >/dev/null || { echo "xdotool is missing"; exit 1; }
mkdir -p "$shots"
log="$work/app.log"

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

eval "$(xdotool getwindowgeometry --shell "$window")"
# The editor fills the window below its title bar at the default zoom 0.9.
title=$((HEIGHT - 727))

# Fraction of the pixels of a screenshot region (fractions of the window) near a colour.
share_near() { # shot.ppm rrggbb x0 y0 x1 y1
    python3 - "$@" <<'PY'
import sys
path, colour, x0, y0, x1, y1 = sys.argv[1], sys.argv[2], *map(float, sys.argv[3:7])
data = open(path, "rb").read()
magic, w, h, mx, pixels = data.split(maxsplit=4)
w, h = int(w), int(h)
want = [int(colour[i:i + 2], 16) for i in (0, 2, 4)]
near = total = 0
for y in range(int(y0 * h), int(y1 * h)):
    for x in range(int(x0 * w), int(x1 * w)):
        p = pixels[(y * w + x) * 3:(y * w + x) * 3 + 3]
        total += 1
        near += sum(abs(p[i] - want[i]) for i in range(3)) < 12
print(int(100 * near / max(total, 1)))
PY
}

shot() { "$probe" shot "$window" "$shots/$1.ppm" >/dev/null || fail "no screenshot $1"; }

# The preset button: (56 + 272 + 260, 8 + 20) in the main window, zoom 0.9.
xdotool mousemove $((X + 529)) $((Y + title + 25)) click 1
sleep 1.5
shot browser_open
open_share=$(share_near "$shots/browser_open.ppm" 919191 0.35 0.105 0.65 0.125)
[ "$open_share" -ge 60 ] || fail "the browser did not open (search bar colour covers $open_share %)"

xdotool mousemove $((X + 100)) $((Y + title + 400)) click 1
sleep 1.5
shot browser_closed
closed_share=$(share_near "$shots/browser_closed.ppm" 919191 0.35 0.105 0.65 0.125)
[ "$closed_share" -lt 10 ] || fail "the browser did not close (search bar colour covers $closed_share %)"

xdotool key --window "$window" shift+s
sleep 1.5
shot save_dialog
save_share=$(share_near "$shots/save_dialog.ppm" 24262b 0.42 0.36 0.58 0.40)
[ "$save_share" -ge 60 ] || fail "Shift+S showed no save dialog (panel colour covers $save_share %)"

kill "$pid"
wait "$pid" 2>/dev/null
pid=""
echo "browser opened ($open_share %), closed ($closed_share %), save dialog shown ($save_share %)"
