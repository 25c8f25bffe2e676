#!/usr/bin/env python3
"""Regenerates the synthesised embedded resources under resources/.

Usage: python3 tools/resources/generate_resources.py [lfo|noise|impulses|images|packimages|about|macro|blob|models ...]
With no argument every kind except "models" is written. Output is deterministic
(fixed seeds), so a rerun reproduces the committed files byte for byte.
"models" retrains the pedal models with train_pedal_models.py (needs the system
Python with python3-torch, a few minutes); it runs only when asked for.
"""

import pathlib
import sys

sys.dont_write_bytecode = True

import about_images
import blob_images
import impulse_responses
import lfo_tables
import macro_images
import noise_recordings
import pack_images
import shadow_images

RESOURCES = pathlib.Path(__file__).resolve().parents[2] / "resources"

KINDS = {
    "lfo": (lfo_tables, "lfo"),
    "noise": (noise_recordings, "noise"),
    "impulses": (impulse_responses, "impulses"),
    "images": (shadow_images, "images"),
    "packimages": (pack_images, "images"),
    "about": (about_images, "images"),
    "macro": (macro_images, "images"),
    "blob": (blob_images, "blob"),
}


def main(args):
    for kind in args or list(KINDS):
        if kind == "models":
            import train_pedal_models  # torch is needed only here
            train_pedal_models.main([])
            print("trained models in", train_pedal_models.MODELS_FOLDER)
            continue
        module, folder = KINDS[kind]
        target = RESOURCES / folder
        target.mkdir(parents=True, exist_ok=True)
        module.write(target)
        print("wrote", kind, "to", target)


if __name__ == "__main__":
    main(sys.argv[1:])
