#!/usr/bin/env bash
# Runs the real standalone app on the current X display (Xvfb in the test run), twice:
#  1. the window appears and is not blank (screenshot of its area from the root
#     window), the window is closed the way a window manager closes it, the app
#     exits cleanly and its properties file holds "filterState", the device state
#     and the window position;
#  2. with a damaged "filterState" the app still starts, quits on SIGTERM through its
#     orderly quit path and writes a valid "filterState" again.
# HOME, XDG folders and the data folder point at a temporary folder: the user's own
# settings are never touched.
#
#   standalone_session.sh <app> <x11 probe> [folder for the screenshot]
set -u
app="$1"
probe="$2"
shots="${3:-$(mktemp -d)}"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY"; exit 1; }

work="$(mktemp -d)"
holder=""
trap '[ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" RUMBLIX_DATA_DIR="$work/data"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$RUMBLIX_DATA_DIR"
settings="$HOME/.Rumblix/Rumblix.settings"

fail() { echo "FAIL: $*"; [ -f "${log:-}" ] && { echo "--- app output:"; cat "$log"; }; [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null; exit 1; }

start_app() {
    log="$work/app-$1.log"
    "$app" >"$log" 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 1 80); do
        kill -0 "$pid" 2>/dev/null || fail "the app exited early"
        window="$("$probe" find Rumblix "$pid")" && break
        sleep 0.25
    done
    [ -n "$window" ] || fail "no Rumblix window appeared"
    sleep 1.5 # let it paint
    kill -0 "$pid" 2>/dev/null || fail "the app died after opening its window"
}

wait_for_exit() {
    for _ in $(seq 1 60); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            local rc=$?
            [ "$rc" -eq 0 ] || fail "the app exited with $rc"
            pid=""
            return 0
        fi
        sleep 0.25
    done
    fail "the app did not quit"
}

value_of() { # key -> the "val" attribute of that key in the properties file
    sed -n "s/.*<VALUE name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$settings"
}

# 1. Window, screenshot, close button, saved state.
# Stand in for the window manager's atoms, which JUCE needs to accept a close request.
"$probe" prepare 300 >"$work/prepare.out" &
holder=$!
for _ in $(seq 1 40); do grep -q ready "$work/prepare.out" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/prepare.out" || fail "cannot reach the X display"
start_app 1
"$probe" shot "$window" "$shots/standalone-window.ppm" || fail "the window is blank (see $shots/standalone-window.ppm)"
"$probe" close "$window" || fail "could not ask the window to close"
wait_for_exit
[ -f "$settings" ] || fail "no properties file at $settings"
value_of filterState | grep -Eq '^[0-9]+\..+' || fail "no filterState written"
for key in audioSetup shouldMuteInput windowX windowY; do
    grep -q "<VALUE name=\"$key\"" "$settings" || fail "$key not written"
done

# 2. A damaged state is ignored; SIGTERM quits through the app and saves again.
sed -i 's/\(<VALUE name="filterState" val="\)[^"]*"/\1not a state"/' "$settings"
[ "$(value_of filterState)" = "not a state" ] || fail "could not damage filterState"
start_app 2
kill -TERM "$pid"
wait_for_exit
value_of filterState | grep -Eq '^[0-9]+\..+' || fail "the damaged filterState was not replaced by a valid one"

echo "window shown, not blank, closed and quit on SIGTERM; state saved both times"
exit 0
