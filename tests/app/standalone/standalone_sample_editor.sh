#!/usr/bin/env bash
# Starts the real standalone app with a sample loaded and checks that a click on the
# Sound panel's "Sample" tab shows the sample editor with its waveform.
#  1. A first run creates the data folder and its sample database and quits, saving
#     its state.
#  2. A stereo WAV goes into "Samples/Imported", a row for it into the database, and
#     the saved state's "SYNTH" tree names it as the loaded sample.
#  3. The second run restores that state; after the click the waveform's region colour
#     (0xff7b42) fills the tab's waveform band, where the empty state has none.
#
#   standalone_sample_editor.sh <app> <x11 probe> [folder for the screenshots]
. "$(dirname "${BASH_SOURCE[0]}")/app_test_env.sh" "$@"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<GlobalSettings openPanel="0" interfaceZoom="0.9"/>\n' \
    >"$RUMBLIX_DATA_DIR/settings.xml"
settings="$HOME/.Rumblix/Rumblix.settings"

quit_app() {
    kill -TERM "$pid"
    for _ in $(seq 1 80); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
    kill -0 "$pid" 2>/dev/null && fail "the app did not quit"
    wait "$pid" 2>/dev/null
    pid=""
}

start_app sample-editor-first-run
quit_app
[ -f "$settings" ] || fail "the first run wrote no properties file"

python3 - "$RUMBLIX_DATA_DIR" "$settings" <<'PY' || fail "could not prepare the library and the saved state"
import math, os, re, sqlite3, struct, sys, wave
import xml.etree.ElementTree as ET

data_dir, settings_path = sys.argv[1], sys.argv[2]
uuid, name = "app-test-stereo-sample", "App Stereo"

# A 1 s stereo WAV: a slow sine left, a square right.
wav_path = os.path.join(data_dir, "Samples", "Imported", uuid + ".wav")
os.makedirs(os.path.dirname(wav_path), exist_ok=True)
with wave.open(wav_path, "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(44100)
    frames = bytearray()
    for i in range(44100):
        s = math.sin(2 * math.pi * 4 * i / 44100)
        frames += struct.pack("<hh", int(26000 * s), 12000 if math.sin(2 * math.pi * 12 * i / 44100) > 0 else -12000)
    w.writeframes(bytes(frames))

# The library row, in the database the first run made.
databases = [f for f in os.listdir(data_dir) if os.path.isfile(os.path.join(data_dir, f))
             and open(os.path.join(data_dir, f), "rb").read(16) == b"SQLite format 3\x00"]
if len(databases) != 1:
    sys.exit("no single sample database in the data folder: %r" % databases)
db = sqlite3.connect(os.path.join(data_dir, databases[0]))
db.execute("INSERT INTO samples (local_path, hash, uuid, midiNote, name, primaryTag, original_path, is_favorite) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)", ("/Imported/" + uuid + ".wav", "", uuid, "36", name, "Imported", "", 0))
db.commit()
db.close()

# The saved state: JUCE's base64 ("<size>.<chars>", 6 bits a character, lowest bits
# first) of a binary XML block (magic, length, UTF-8 text, NUL).
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
def decode(text):
    size, chars = text.split(".", 1)
    value = 0
    for i, c in enumerate(chars):
        value |= alphabet.index(c) << (6 * i)
    return (value & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")
def encode(data):
    value = int.from_bytes(data, "little")
    return str(len(data)) + "." + "".join(alphabet[(value >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))

settings_text = open(settings_path, encoding="utf-8").read()
match = re.search(r'<VALUE name="filterState" val="([^"]*)"', settings_text)
if match is None:
    sys.exit("no filterState in the properties file")
block = decode(match.group(1))
magic, length = struct.unpack("<II", block[:8])
if magic != 0x21324356:
    sys.exit("the state is not a binary XML block")
preset = ET.fromstring(block[8:8 + length].decode("utf-8").rstrip("\x00"))
synth = preset.find("SYNTH")
if synth is None:
    synth = ET.SubElement(preset, "SYNTH")
for old in synth.findall("Sample"):
    synth.remove(old)
ET.SubElement(synth, "Sample", {"name": name, "uuid": uuid, "note": "36"})
text = ET.tostring(preset, encoding="unicode").encode("utf-8")
block = struct.pack("<II", magic, len(text)) + text + b"\x00"
settings_text = settings_text.replace(match.group(0), '<VALUE name="filterState" val="%s"' % encode(block))
open(settings_path, "w", encoding="utf-8").write(settings_text)
PY

start_app sample-editor-before

# count <shot> <rrggbb> <x> <y> <w> <h>: pixels near the colour in that area.
count() { near "$1" "$3" "$4" "$5" "$6" "$2" 30; }

# The tab fills (72, 72, 480, 280) of the main window; its waveform band is 55 to 172
# px down the tab, 22 to 458 px across.
band="94 127 436 117"
before="$(count "$shots/sample-editor-before.ppm" ff7b42 $band)"
[ "$before" -lt 100 ] || fail "the waveform shows before the click ($before pixels)"

# The "Sample" button of the Sound panel's tab bar (main-window pixels); polled, for a
# slow machine.
settle sample-editor-before
waveform_shows() {
    n=0
    for _ in $(seq 1 20); do
        sleep 0.25
        "$probe" shot "$window" "$shots/sample-editor-after.ppm" >/dev/null || fail "the window went blank on the Sample tab"
        n="$(count "$shots/sample-editor-after.ppm" ff7b42 $band)"
        [ "$n" -ge 150 ] && return 0
    done
    return 1
}
hover_click_until "$(scaled 424)" "$(($(scaled 96) + menu))" waveform_shows || true
[ "$n" -ge 150 ] || fail "no waveform of the loaded sample after clicking \"Sample\" ($n region pixels)"

quit_app
echo "clicked \"Sample\": the sample editor showed the loaded sample ($n region pixels)"
exit 0
