"""The ten noise-bed recordings of the noise effect, synthesised.

Each recording is stereo, loops seamlessly (the tail is cross-faded into the
head and periodic parts complete whole cycles per loop) and has the file
name, length, rate and sample format that the noise effect's table fixes.
"""

import math
import random

import audio_files
import dsp

# file name, frames, sample rate, container, bits, float, seed
RECORDINGS = [
    ("1_White_Noise.wav", 192440, 48000, "wav", 24, False, 101),
    ("2_Tape_Hiss.wav", 156119, 48000, "wav", 24, False, 102),
    ("3_Tape_Hum.wav", 249625, 48000, "wav", 16, False, 103),
    ("4_Tape_Air.wav", 124644, 48000, "wav", 24, False, 104),
    ("5_Tape_Crackle.wav", 193127, 48000, "wav", 16, False, 105),
    ("6_Clean_Vinyl.wav", 240734, 48000, "wav", 32, True, 106),
    ("7_Dirty_Vinyl.wav", 261017, 44100, "wav", 16, False, 107),
    ("8_Space_Open.wav", 190893, 48000, "wav", 24, False, 108),
    ("9_Space_Helium.aif", 298078, 48000, "aiff", 16, False, 109),
    ("10_Space_Wind.aif", 302838, 48000, "aiff", 16, False, 110),
]

FADE = 4096


def white(rng, n):
    g = rng.gauss
    return [g(0.0, 1.0) for _ in range(n)]


def pink(rng, n):
    """White noise through a three-pole approximation of a -3 dB/octave slope."""
    b0 = b1 = b2 = 0.0
    out = [0.0] * n
    g = rng.gauss
    for i in range(n):
        w = g(0.0, 1.0)
        b0 = 0.99765 * b0 + w * 0.0990460
        b1 = 0.96300 * b1 + w * 0.2965164
        b2 = 0.57000 * b2 + w * 1.0526913
        out[i] = (b0 + b1 + b2 + w * 0.1848) * 0.2
    return out


def periodic_freq(freq, length, sample_rate):
    """The nearest frequency that completes whole cycles over the loop."""
    cycles = max(1, round(freq * length / sample_rate))
    return cycles * sample_rate / length


def swept_bandpass(signal, centre_curve, q, sample_rate, block=64):
    """Band-pass whose centre frequency follows `centre_curve` (Hz per sample)."""
    out = [0.0] * len(signal)
    f = None
    for start in range(0, len(signal), block):
        stop = min(start + block, len(signal))
        new = dsp.Biquad("bandpass", centre_curve[start], sample_rate, q)
        if f is not None:
            new.x1, new.x2, new.y1, new.y2 = f.x1, f.x2, f.y1, f.y2
        f = new
        out[start:stop] = f.run(signal[start:stop])
    return out


def add_events(signal, rng, rate, sample_rate, make_event):
    """Adds events at Poisson-distributed times, `rate` per second."""
    t = rng.expovariate(rate)
    n = len(signal)
    while True:
        start = int(t * sample_rate)
        if start >= n:
            break
        for k, v in enumerate(make_event(rng)):
            if start + k >= n:
                break
            signal[start + k] += v
        t += rng.expovariate(rate)
    return signal


def click(rng, sample_rate, min_ms, max_ms, amp_scale):
    length = max(2, int(rng.uniform(min_ms, max_ms) * 1e-3 * sample_rate))
    amp = amp_scale * min(rng.paretovariate(3.0), 4.0) * rng.choice((-1.0, 1.0))
    tau = length / 4.0
    return [amp * rng.gauss(0.0, 1.0) * math.exp(-k / tau) for k in range(length)]


def pop(rng, sample_rate, amp_scale):
    length = int(0.004 * sample_rate)
    amp = amp_scale * rng.uniform(0.5, 1.0) * rng.choice((-1.0, 1.0))
    f = rng.uniform(150.0, 400.0)
    return [amp * math.sin(2 * math.pi * f * k / sample_rate) * math.exp(-k / (0.001 * sample_rate))
            for k in range(length)]


def looped(rng, n, make_channel):
    """Builds a channel n + FADE long and folds it into a seamless loop of n."""
    return dsp.make_loop(make_channel(rng, n + FADE), n, FADE)


def white_noise(rng, n, sr):
    return dsp.normalise([white(rng, n), white(rng, n)], 0.9)


def tape_hiss(rng, n, sr):
    def channel(r, m):
        s = dsp.chain(white(r, m),
                      dsp.Biquad("highpass", 1800.0, sr, 0.5),
                      dsp.Biquad("peak", 6500.0, sr, 0.8, 4.0),
                      dsp.Biquad("lowpass", 15000.0, sr))
        wobble = dsp.smooth_random_curve(r, m, 24, 0.85, 1.0)
        return [a * b for a, b in zip(s, wobble)]
    return dsp.normalise([looped(rng, n, channel), looped(rng, n, channel)], 0.6)


def tape_hum(rng, n, sr):
    f0 = periodic_freq(50.0, n, sr)
    harmonics = [(1, 1.0), (2, 0.45), (3, 0.35), (4, 0.08), (5, 0.14), (7, 0.06), (9, 0.03)]
    channels = []
    for _ in range(2):
        phases = [rng.uniform(0, 2 * math.pi) for _ in harmonics]
        hiss = looped(rng, n, lambda r, m: dsp.Biquad("highpass", 2000.0, sr).run(white(r, m)))
        ch = [0.0] * n
        w = 2 * math.pi * f0 / sr
        for i in range(n):
            ch[i] = sum(a * math.sin(h * w * i + p) for (h, a), p in zip(harmonics, phases)) \
                + 0.01 * hiss[i]
        channels.append(ch)
    return dsp.normalise(channels, 0.5)


def tape_air(rng, n, sr):
    def channel(r, m):
        s = dsp.chain(pink(r, m),
                      dsp.Biquad("highpass", 250.0, sr, 0.6),
                      dsp.Biquad("lowpass", 9000.0, sr, 0.6))
        breath = dsp.smooth_random_curve(r, m, 12, 0.6, 1.0)
        return [a * b for a, b in zip(s, breath)]
    return dsp.normalise([looped(rng, n, channel), looped(rng, n, channel)], 0.6)


def tape_crackle(rng, n, sr):
    def channel(r, m):
        bed = [0.03 * v for v in dsp.Biquad("highpass", 3000.0, sr).run(white(r, m))]
        add_events(bed, r, 40.0, sr, lambda rr: click(rr, sr, 0.2, 1.5, 0.25))
        return dsp.Biquad("highpass", 700.0, sr).run(bed)
    return dsp.normalise([looped(rng, n, channel), looped(rng, n, channel)], 0.8)


def vinyl(rng, n, sr, clicks_per_second, pops_per_second, surface_level, rumble_level):
    rotation = periodic_freq(33.333 / 60.0, n, sr)

    def channel(r, m):
        surface = dsp.chain(pink(r, m), dsp.Biquad("highpass", 400.0, sr),
                            dsp.Biquad("lowpass", 7000.0, sr))
        rumble = dsp.chain(white(r, m), dsp.Biquad("lowpass", 25.0, sr, 0.9),
                           dsp.Biquad("highpass", 8.0, sr))
        sig = [surface_level * s * (0.8 + 0.2 * math.sin(2 * math.pi * rotation * i / sr))
               + rumble_level * u for i, (s, u) in enumerate(zip(surface, rumble))]
        add_events(sig, r, clicks_per_second, sr, lambda rr: click(rr, sr, 0.1, 0.6, 0.15))
        if pops_per_second > 0:
            add_events(sig, r, pops_per_second, sr, lambda rr: pop(rr, sr, 0.5))
        return sig
    return dsp.normalise([looped(rng, n, channel), looped(rng, n, channel)], 0.7)


def clean_vinyl(rng, n, sr):
    return vinyl(rng, n, sr, 3.0, 0.0, 0.05, 0.4)


def dirty_vinyl(rng, n, sr):
    return vinyl(rng, n, sr, 18.0, 1.2, 0.12, 0.8)


def space_open(rng, n, sr):
    def channel(r, m):
        source = pink(r, m)
        sweep = dsp.smooth_random_curve(r, m, 8, 0.0, 1.0)
        centre = [300.0 * (2.0 ** (4.0 * s)) for s in sweep]   # 300 Hz .. 4.8 kHz
        resonant = swept_bandpass(source, centre, 6.0, sr)
        drone = dsp.Biquad("lowpass", 180.0, sr, 0.8).run(source)
        return [2.5 * a + 0.6 * b for a, b in zip(resonant, drone)]
    return dsp.normalise([looped(rng, n, channel), looped(rng, n, channel)], 0.7)


def space_helium(rng, n, sr):
    def channel(r, m):
        source = white(r, m)
        out = [0.0] * m
        for lo, hi in ((1800.0, 3000.0), (3200.0, 5200.0), (5500.0, 8000.0)):
            drift = dsp.smooth_random_curve(r, m, 10, lo, hi)
            swell = dsp.smooth_random_curve(r, m, 14, 0.2, 1.0)
            band = swept_bandpass(source, drift, 25.0, sr)
            for i in range(m):
                out[i] += band[i] * swell[i]
        return out
    return dsp.normalise([looped(rng, n, channel), looped(rng, n, channel)], 0.6)


def space_wind(rng, n, sr):
    def channel(r, m):
        source = dsp.Biquad("lowpass", 2500.0, sr).run(pink(r, m))
        sweep = dsp.smooth_random_curve(r, m, 14, 0.0, 1.0)
        centre = [180.0 * (2.0 ** (2.8 * s)) for s in sweep]    # 180 Hz .. 1.25 kHz
        howl = swept_bandpass(source, centre, 3.0, sr)
        gust = dsp.smooth_random_curve(r, m, 20, 0.25, 1.0)
        return [(1.5 * h + 0.2 * s) * g for h, s, g in zip(howl, source, gust)]
    return dsp.normalise([looped(rng, n, channel), looped(rng, n, channel)], 0.7)


GENERATORS = [white_noise, tape_hiss, tape_hum, tape_air, tape_crackle,
              clean_vinyl, dirty_vinyl, space_open, space_helium, space_wind]


def write(folder):
    for (name, frames, sr, container, bits, is_float, seed), make in zip(RECORDINGS, GENERATORS):
        channels = make(random.Random(seed), frames, sr)
        assert len(channels) == 2 and all(len(c) == frames for c in channels), name
        if container == "wav":
            audio_files.write_wav(folder / name, channels, sr, bits, float_data=is_float)
        else:
            audio_files.write_aiff(folder / name, channels, sr, bits)
