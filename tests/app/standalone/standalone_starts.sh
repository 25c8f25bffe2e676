#!/usr/bin/env bash
# Starts the standalone app on the current X display, checks that its window
# appears, that the app stays up until it is told to close, and that a JACK server
# that is not there (a name no server uses) leaves the terminal quiet.
set -u
app="$1"
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY"; exit 1; }

log="$(mktemp)"
JACK_DEFAULT_SERVER="rumblix-absent-$$" HOME="$(mktemp -d)" "$app" >"$log" 2>&1 &
pid=$!

found=0
for _ in $(seq 1 60); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the app exited early:"; cat "$log"; exit 1
    fi
    if xwininfo -root -tree 2>/dev/null | grep -q '"Rumblix"'; then
        found=1; break
    fi
    sleep 0.5
done
[ "$found" -eq 1 ] || { echo "no Rumblix window appeared"; kill "$pid"; exit 1; }

sleep 2
kill -0 "$pid" 2>/dev/null || { echo "the app died after opening its window:"; cat "$log"; exit 1; }
if grep -qi 'jack' "$log"; then
    echo "libjack wrote to the terminal:"; cat "$log"; kill -KILL "$pid"; exit 1
fi

kill -TERM "$pid"
for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || { echo "started, showed its window and closed"; exit 0; }
    sleep 0.5
done
kill -KILL "$pid"
echo "the app did not close"; exit 1
