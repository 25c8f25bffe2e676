"""The three built-in impulse responses of the pedal effect, synthesised.

Each is a cabinet-like response: a short decaying noise burst shaped by
speaker-style filters (low resonance, presence peak, top roll-off), with an
optional small-room tail. 24-bit WAV at the rate, length and channel count
that the pedal effect's table fixes.
"""

import math
import random

import audio_files
import dsp

# file name, sample rate, seconds, channels, seed, voicing
IMPULSES = [
    ("Warm_Drive.wav", 44100, 1.0, 2, 201,
     dict(body_hz=110.0, presence_hz=1400.0, presence_db=3.0, top_hz=3200.0,
          burst_ms=6.0, room_ms=140.0, room_level=0.08)),
    ("Bass_Cab.wav", 48000, 0.5, 1, 202,
     dict(body_hz=80.0, presence_hz=900.0, presence_db=4.0, top_hz=4500.0,
          burst_ms=9.0, room_ms=0.0, room_level=0.0)),
    ("Jazz_Clean.wav", 44100, 0.571, 2, 203,
     dict(body_hz=130.0, presence_hz=2500.0, presence_db=2.0, top_hz=6500.0,
          burst_ms=4.0, room_ms=60.0, room_level=0.05)),
]


def response(rng, frames, sr, body_hz, presence_hz, presence_db, top_hz, burst_ms,
             room_ms, room_level):
    burst_tau = burst_ms * 1e-3 * sr
    signal = [0.0] * frames
    signal[0] = 1.0
    for i in range(1, frames):
        signal[i] = 0.35 * rng.gauss(0.0, 1.0) * math.exp(-i / burst_tau)
    if room_ms > 0:
        room_tau = room_ms * 1e-3 * sr
        onset = int(0.004 * sr)
        for i in range(onset, frames):
            signal[i] += room_level * rng.gauss(0.0, 1.0) * math.exp(-(i - onset) / room_tau)
    shaped = dsp.chain(signal,
                       dsp.Biquad("highpass", 45.0, sr, 0.7),
                       dsp.Biquad("peak", body_hz, sr, 1.4, 5.0),
                       dsp.Biquad("peak", presence_hz, sr, 1.0, presence_db),
                       dsp.Biquad("lowpass", top_hz, sr, 0.9),
                       dsp.Biquad("lowpass", top_hz * 1.3, sr, 0.6))
    # Fade the last 5 % so the file ends in silence.
    fade = max(1, frames // 20)
    for k in range(fade):
        shaped[frames - 1 - k] *= k / fade
    return shaped


def write(folder):
    for name, sr, seconds, num_channels, seed, voicing in IMPULSES:
        rng = random.Random(seed)
        frames = int(round(sr * seconds))
        channels = [response(rng, frames, sr, **voicing) for _ in range(num_channels)]
        audio_files.write_wav(folder / name, dsp.normalise(channels, 0.9), sr, 24)
