"""Small signal helpers for the resource generators: RBJ biquads, one-pole
smoothing, seamless loop cross-fades and level normalisation."""

import math


class Biquad:
    """Second-order section (RBJ cookbook), direct form I."""

    def __init__(self, kind, freq, sample_rate, q=0.7071, gain_db=0.0):
        w = 2.0 * math.pi * freq / sample_rate
        cw, sw = math.cos(w), math.sin(w)
        alpha = sw / (2.0 * q)
        a = 10.0 ** (gain_db / 40.0)
        if kind == "lowpass":
            b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
            a_ = [1 + alpha, -2 * cw, 1 - alpha]
        elif kind == "highpass":
            b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
            a_ = [1 + alpha, -2 * cw, 1 - alpha]
        elif kind == "bandpass":
            b = [alpha, 0.0, -alpha]
            a_ = [1 + alpha, -2 * cw, 1 - alpha]
        elif kind == "peak":
            b = [1 + alpha * a, -2 * cw, 1 - alpha * a]
            a_ = [1 + alpha / a, -2 * cw, 1 - alpha / a]
        else:
            raise ValueError(kind)
        self.b0, self.b1, self.b2 = (x / a_[0] for x in b)
        self.a1, self.a2 = a_[1] / a_[0], a_[2] / a_[0]
        self.x1 = self.x2 = self.y1 = self.y2 = 0.0

    def run(self, signal):
        b0, b1, b2, a1, a2 = self.b0, self.b1, self.b2, self.a1, self.a2
        x1, x2, y1, y2 = self.x1, self.x2, self.y1, self.y2
        out = [0.0] * len(signal)
        for i, x in enumerate(signal):
            y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, y
            out[i] = y
        self.x1, self.x2, self.y1, self.y2 = x1, x2, y1, y2
        return out


def chain(signal, *filters):
    for f in filters:
        signal = f.run(signal)
    return signal


def one_pole(signal, coefficient):
    """y += c * (x - y): a smoother for control curves."""
    out = [0.0] * len(signal)
    y = signal[0] if signal else 0.0
    for i, x in enumerate(signal):
        y += coefficient * (x - y)
        out[i] = y
    return out


def smooth_random_curve(rng, length, points, lo, hi):
    """A slowly varying curve: random values at `points` evenly spaced knots,
    cosine-interpolated, periodic over `length` so loops stay seamless."""
    knots = [rng.uniform(lo, hi) for _ in range(points)]
    out = [0.0] * length
    span = length / points
    for i in range(length):
        pos = i / span
        k = int(pos)
        t = pos - k
        a, b = knots[k % points], knots[(k + 1) % points]
        w = 0.5 - 0.5 * math.cos(math.pi * t)
        out[i] = a + (b - a) * w
    return out


def make_loop(signal, length, fade):
    """Folds the `fade` samples after `length` into the start so that the last
    sample runs smoothly into the first. `signal` needs length + fade samples."""
    assert len(signal) >= length + fade
    out = signal[:length]
    for i in range(fade):
        g = math.sin(0.5 * math.pi * i / fade)
        h = math.cos(0.5 * math.pi * i / fade)
        out[i] = signal[i] * g + signal[length + i] * h
    return out


def peak(channels):
    return max(max(abs(v) for v in ch) for ch in channels)


def normalise(channels, target_peak):
    p = peak(channels)
    scale = target_peak / p if p > 0 else 0.0
    return [[v * scale for v in ch] for ch in channels]
