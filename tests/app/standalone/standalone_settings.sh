#!/usr/bin/env bash
# Starts the real standalone app on the synth page (zoom 0.9) on the current X display,
# clicks the side bar's settings button with XTest and checks that the settings page
# with its tabs appears, then clicks the "About" tab and checks that the about page
# with its picture appears. HOME, XDG folders and the data folder point at a temporary
# folder.
#
#   standalone_settings.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="0" interfaceZoom="0.9"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"

start_app settings-before

# Areas in main-window pixels, scaled to the window: the tab row of the settings page
# and a patch left of the settings controls where the about page shows its picture.
at() { echo "$(scaled "$1") $(($(scaled "$2") + menu)) $(scaled "$3") $(scaled "$4")"; }
tabs="$(at 90 110 220 40)"
picture="$(at 140 400 120 250)"
colours() { "$probe" colours "$1" $2; }


# The settings button sits at the bottom of the side bar, centred at (28, 778).
"$probe" click "$window" "$(scaled 28)" "$(($(scaled 778) + menu))" || fail "no XTest on this display"
sleep 1.5
"$probe" shot "$window" "$shots/settings-page.ppm" >/dev/null || fail "the window went blank on the settings page"
[ "$(colours "$shots/settings-page.ppm" "$tabs")" -ge 4 ] || fail "no tab row where the settings page draws it"

# The "About" tab's label is centred at about (247, 132).
"$probe" click "$window" "$(scaled 247)" "$(($(scaled 132) + menu))"
sleep 1.5
"$probe" shot "$window" "$shots/settings-about.ppm" >/dev/null || fail "the window went blank on the about tab"
[ "$(colours "$shots/settings-page.ppm" "$picture")" -lt 16 ] || fail "the settings tab already shows a picture"
[ "$(colours "$shots/settings-about.ppm" "$picture")" -ge 64 ] || fail "no picture where the about tab shows it"

kill -TERM "$pid"
for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
pid=""
echo "clicked the settings button: the settings page showed; clicked About: the about page showed"
exit 0
