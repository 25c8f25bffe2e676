#!/usr/bin/env python3
"""Regenerates the synthesised embedded resources under resources/.

Usage: python3 tools/resources/generate_resources.py [lfo|noise|impulses|models ...]
With no argument every kind is written. Output is deterministic (fixed seeds),
so a rerun reproduces the committed files byte for byte.
"""

import pathlib
import sys

sys.dont_write_bytecode = True

import impulse_responses
import lfo_tables
import noise_recordings
import pedal_models

RESOURCES = pathlib.Path(__file__).resolve().parents[2] / "resources"

KINDS = {
    "lfo": (lfo_tables, "lfo"),
    "noise": (noise_recordings, "noise"),
    "impulses": (impulse_responses, "impulses"),
    "models": (pedal_models, "models"),
}


def main(args):
    for kind in args or list(KINDS):
        module, folder = KINDS[kind]
        target = RESOURCES / folder
        target.mkdir(parents=True, exist_ok=True)
        module.write(target)
        print("wrote", kind, "to", target)


if __name__ == "__main__":
    main(sys.argv[1:])
