# Sourced by the real-app test scripts: arguments, a private home and data folder, and
# the start of the app at zoom 0.9 up to its first full screenshot.
#
#   . app_test_env.sh <app> <x11 probe> [folder for the screenshots]
# gives app, probe, shots, work (removed on exit, the app killed), fail, scaled and
# start_app <first shot name>, which sets pid, log, window, size and menu (the height of
# the shell's menu bar above the 1058 x 727 editor).
set -u
app="$1"
probe="$2"
shots="${3:-$(mktemp -d)}"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY"; exit 1; }

work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" RUMBLIX_DATA_DIR="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$RUMBLIX_DATA_DIR"

fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && { echo "--- app output:"; cat "$log"; }; exit 1; }
scaled() { awk "BEGIN { print int($1 * 0.9 + 0.5) }"; }
# near <shot> <x> <y> <w> <h> <rrggbb> [tolerance]: pixels of that area (main-window
# pixels, scaled to the window below the menu bar) within the tolerance (24 unless given)
# of the colour in red, green and blue.
near() { "$probe" near "$1" "$(scaled "$2")" "$(($(scaled "$3") + menu))" "$(scaled "$4")" "$(scaled "$5")" "$6" "${7:-24}"; }

start_app() {
    local first="$1"
    log="$work/app.log"
    "$app" >"$log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 80); do
        kill -0 "$pid" 2>/dev/null || fail "the app exited early"
        window="$("$probe" find Rumblix "$pid")" && break
        sleep 0.25
    done
    [ -n "$window" ] || fail "no Rumblix window appeared"

    size=""
    for _ in $(seq 1 12); do
        sleep 0.5
        size="$("$probe" shot "$window" "$shots/$first.ppm")" && [ "${size%%x*}" = 1058 ] && break
        size=""
    done
    [ -n "$size" ] || fail "the window stays blank or never takes its zoomed width"
    sleep 0.5
    "$probe" shot "$window" "$shots/$first.ppm" >/dev/null || fail "the window went blank"
    local height="${size#*x}"
    height="${height%% *}"
    menu=$((height - 727))
}

# settle <shot name>: shots every half second (up to 10 s) until two in a row look the
# same: the window has finished building and takes clicks.
settle() {
    local name="$1" previous="$work/settle-previous.ppm"
    "$probe" shot "$window" "$previous" >/dev/null || fail "the window went blank"
    for _ in $(seq 1 20); do
        sleep 0.5
        "$probe" shot "$window" "$shots/$name.ppm" >/dev/null || fail "the window went blank"
        [ "$("$probe" same "$previous" "$shots/$name.ppm" 0 0 "${size%%x*}" "$((menu + 727))")" -ge 99 ] && return 0
        cp "$shots/$name.ppm" "$previous"
    done
    return 0
}

# hover_click <x> <y>: the pointer rests on that point of the window first (the control
# under it shows its hover look), then an XTest click; a press that arrives together
# with the window's first pointer events can be lost.
hover_click() {
    command -v xdotool >/dev/null || fail "xdotool is missing"
    xdotool mousemove --window "$window" "$1" "$2" || fail "xdotool could not move the pointer"
    sleep 0.5
    "$probe" click "$window" "$1" "$2" || fail "no XTest on this display"
}

# hover_click_until <x> <y> <command...>: hover_click, then the command, a poll that
# succeeds once the click has shown its effect. On a loaded machine the first click on a
# fresh window can still be lost (the control shows its hover look, the press never
# arrives): then one more click, and the command decides.
hover_click_until() {
    local x="$1" y="$2"
    shift 2
    hover_click "$x" "$y"
    "$@" && return 0
    echo "note: the click at ($x, $y) showed no effect; clicking once more"
    hover_click "$x" "$y"
    "$@"
}
