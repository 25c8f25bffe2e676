#!/usr/bin/python3
"""Trains the ten neural models of the pedal effect and writes them as
inference-kit JSON descriptions to resources/models/.

Usage: /usr/bin/python3 tools/resources/train_pedal_models.py [name ...]
Needs Debian's python3-torch and python3-numpy (the system Python). With no
argument all ten models are trained (a few minutes on a CPU); with names
(e.g. "Grit.json") only those. Seeds are fixed, so a rerun on the same
machine and torch version gives the same files.

Each model is one LSTM layer of the width the pedal effect's table gives,
followed by a dense layer to one output, trained to imitate a distortion
character of our own design: a drive with a bias (asymmetry) into a
nonlinearity (soft saturation for the gentle types up to hard asymmetric
clipping for the fuzz), optionally a mid boost before it, tone filters after it,
a clean low blend for the bass overdrive, and an output level that makes a sine of
amplitude 0.1 come out at about its own level (roughly unity small-signal
gain; after training the dense layer is scaled to make that exact). Filters
before the clipper are kept to a mid boost: an LSTM this small learns
low-frequency cuts ahead of a clipper poorly in a short run. The effect feeds
the models its input times a drive of 1 to 4, so the training input (sines,
sweeps, noise bursts and bass-like notes at levels from 0.02 to 4, at 48 kHz)
covers about +-4.
"""

import json
import math
import pathlib
import sys
import time

sys.dont_write_bytecode = True

import numpy as np
import torch

import dsp

SAMPLE_RATE = 48000
MODELS_FOLDER = pathlib.Path(__file__).resolve().parents[2] / "resources" / "models"


# ---- The target characters ----

def soft(x):
    return np.tanh(x)


def cubic(x):
    """Gentle saturation: x - x^3/3 up to |x| = 1, flat beyond."""
    c = np.clip(x, -1.0, 1.0)
    return 1.5 * (c - c ** 3 / 3.0)


def diode(x):
    """Sharper knee than tanh, still smooth."""
    return x / (1.0 + np.abs(x) ** 2.5) ** 0.4


def hard(x):
    return np.clip(x, -1.0, 1.0)


def fuzz(x):
    """Hard, strongly asymmetric clipping: the negative side stops early."""
    return np.where(x > 0.0, np.tanh(1.5 * x), -np.tanh(4.0 * np.minimum(-x, 0.35) / 0.35) * 0.35)


def filtered(signal, stages):
    """RBJ biquads in series: (kind, Hz, Q, gain dB) each."""
    for kind, freq, q, gain_db in stages:
        signal = dsp.Biquad(kind, freq, SAMPLE_RATE, q=q, gain_db=gain_db).run(signal)
    return signal


class Character:
    """pre-filter -> curve(drive x input + bias) - curve(bias) -> post-filter, plus an optional clean low blend."""

    def __init__(self, drive, curve, bias=0.0, pre=(), post=(), clean_low_hz=0.0, clean_mix=0.0):
        self.drive, self.curve, self.bias = drive, curve, bias
        self.pre, self.post = list(pre), list(post)
        self.clean_low_hz, self.clean_mix = clean_low_hz, clean_mix
        self.level = 1.0

    def raw(self, x):
        shaped = np.asarray(filtered(list(x), self.pre)) if self.pre else np.asarray(x)
        y = self.curve(self.drive * shaped + self.bias) - self.curve(np.array([self.bias]))[0]
        y = np.asarray(filtered(list(y), self.post)) if self.post else y
        if self.clean_mix > 0.0:
            low = np.asarray(filtered(list(x), [("lowpass", self.clean_low_hz, 0.7071, 0.0)]))
            y = y + self.clean_mix * low
        return y

    def calibrate(self):
        """Sets the output level so a 110 Hz sine of amplitude 0.1 keeps its RMS level."""
        n = np.arange(SAMPLE_RATE // 2)
        sine = 0.1 * np.sin(2.0 * math.pi * 110.0 * n / SAMPLE_RATE)
        out = self.raw(sine)[SAMPLE_RATE // 8:]
        self.level = float(np.sqrt(np.mean(sine[SAMPLE_RATE // 8:] ** 2)) / np.sqrt(np.mean(out ** 2)))
        return self

    def __call__(self, x):
        return self.level * self.raw(x)


# file name, LSTM width, character (display names run from gentle crunch to hard fuzz), training steps
MODELS = [
    ("Crunch_Lo.json", 20, Character(1.5, soft, 0.1, post=[("lowpass", 7000, 0.7071, 0.0)]), 300),
    ("Crunch_Hi.json", 20, Character(5.0, soft, 0.25, post=[("lowpass", 5000, 0.7071, 0.0)]), 300),
    ("Grit.json", 20, Character(7.0, diode, 0.4, pre=[("peak", 800, 0.8, 6.0)], post=[("lowpass", 4000, 0.7071, 0.0)]), 300),
    ("Modern.json", 20, Character(14.0, hard, 0.05, post=[("peak", 600, 0.9, -6.0), ("lowpass", 3500, 0.7071, 0.0)]), 500),
    ("Stack_Clean.json", 12, Character(0.8, cubic, 0.0, post=[("lowpass", 9000, 0.7071, 0.0)]), 300),
    ("Stack_OD.json", 16, Character(4.0, diode, 0.15, post=[("peak", 1200, 1.0, 4.0), ("lowpass", 4500, 0.7071, 0.0)]), 300),
    ("Nasty.json", 16, Character(30.0, fuzz, 0.0, post=[("lowpass", 6000, 0.7071, 0.0)]), 300),
    ("Bass_Grind.json", 16, Character(9.0, hard, 0.2, post=[("lowpass", 3000, 0.7071, 0.0)], clean_low_hz=200.0, clean_mix=1.0), 500),
    ("Tape_Sat.json", 16, Character(1.8, soft, 0.0, post=[("lowpass", 11000, 0.7071, 0.0)]), 300),
    ("Combo.json", 16, Character(3.0, cubic, 0.3, post=[("lowpass", 2800, 0.7071, 0.0)]), 300),
]


# ---- Training input ----

def training_input(seed, seconds):
    """Sines, sweeps, noise bursts and bass-like notes at levels from 0.02 to 4, back to back."""
    rng = np.random.RandomState(seed)
    parts, total = [], 0
    while total < seconds * SAMPLE_RATE:
        kind = rng.randint(4)
        length = int(rng.uniform(0.08, 0.35) * SAMPLE_RATE)
        t = np.arange(length) / SAMPLE_RATE
        level = math.exp(rng.uniform(math.log(0.02), math.log(4.0)))
        if kind == 0:
            f = math.exp(rng.uniform(math.log(30.0), math.log(3000.0)))
            x = np.sin(2.0 * math.pi * f * t + rng.uniform(0, 2 * math.pi))
        elif kind == 1:
            f0, f1 = math.exp(rng.uniform(math.log(30.0), math.log(300.0))), math.exp(rng.uniform(math.log(500.0), math.log(12000.0)))
            if rng.rand() < 0.5:
                f0, f1 = f1, f0
            phase = 2.0 * math.pi * f0 * length / SAMPLE_RATE / math.log(f1 / f0) * (np.exp(t / t[-1] * math.log(f1 / f0)) - 1.0)
            x = np.sin(phase)
        elif kind == 2:
            x = rng.randn(length)
            x = np.asarray(dsp.one_pole(list(x), rng.uniform(0.0, 0.9)))
            x = x / (np.max(np.abs(x)) + 1e-9)
        else:
            f = math.exp(rng.uniform(math.log(41.0), math.log(250.0)))
            phase = (f * t + rng.rand()) % 1.0
            saw = 2.0 * phase - 1.0
            square = np.where(phase < 0.5, 1.0, -1.0)
            mix = rng.rand()
            x = np.asarray(dsp.one_pole(list(mix * saw + (1 - mix) * square), rng.uniform(0.5, 0.97)))
            x = x / (np.max(np.abs(x)) + 1e-9)
            x = x * np.exp(-t * rng.uniform(1.0, 8.0)) * np.minimum(1.0, t / 0.004)
        fade = np.minimum(1.0, np.minimum(np.arange(length), np.arange(length)[::-1]) / 96.0)
        parts.append(level * x * fade)
        if rng.rand() < 0.3:
            parts.append(np.zeros(int(rng.uniform(0.005, 0.05) * SAMPLE_RATE)))
        total += sum(len(p) for p in parts[-2:])
    return np.concatenate(parts)


# ---- Model, training, export ----

class Network(torch.nn.Module):
    def __init__(self, width):
        super().__init__()
        self.lstm = torch.nn.LSTM(1, width, batch_first=True)
        self.dense = torch.nn.Linear(width, 1)

    def forward(self, x):
        h, _ = self.lstm(x)
        return self.dense(h)


def train(width, x, y, seed, steps=300, segment=256, warmup=64, batch=16):
    """Adam on random segments of the input; the first `warmup` outputs of each settle the state and are not scored."""
    torch.manual_seed(seed)
    rng = np.random.RandomState(seed)
    net = Network(width)
    opt = torch.optim.Adam(net.parameters(), lr=6e-3)
    sched = torch.optim.lr_scheduler.CosineAnnealingLR(opt, steps, eta_min=3e-4)
    xs, ys = torch.tensor(x, dtype=torch.float32), torch.tensor(y, dtype=torch.float32)
    for step in range(steps):
        starts = rng.randint(0, len(x) - segment, size=batch)
        xb = torch.stack([xs[s:s + segment] for s in starts]).unsqueeze(-1)
        yb = torch.stack([ys[s:s + segment] for s in starts]).unsqueeze(-1)
        out = net(xb)
        # Error relative to each segment's own level, so quiet passages weigh as much as loud ones.
        err = torch.mean((out[:, warmup:] - yb[:, warmup:]) ** 2, dim=1)
        loss = torch.mean(err / (torch.mean(yb[:, warmup:] ** 2, dim=1) + 1e-4))
        opt.zero_grad()
        loss.backward()
        torch.nn.utils.clip_grad_norm_(net.parameters(), 1.0)
        opt.step()
        sched.step()
    return net


def calibrate_output(net):
    """Scales the dense layer so the model itself passes a 110 Hz sine of amplitude 0.1
    at its own RMS level: the fit is weakest at low levels, where unity gain matters."""
    n = np.arange(SAMPLE_RATE // 2)
    sine = 0.1 * np.sin(2.0 * math.pi * 110.0 * n / SAMPLE_RATE)
    with torch.no_grad():
        out = net(torch.tensor(sine, dtype=torch.float32).view(1, -1, 1)).view(-1).numpy()[SAMPLE_RATE // 8:]
        out = out - np.mean(out)
        factor = float(np.sqrt(np.mean(sine[SAMPLE_RATE // 8:] ** 2)) / np.sqrt(np.mean(out ** 2)))
        net.dense.weight.mul_(factor)
        net.dense.bias.mul_(factor)
    return factor


def error_to_signal(net, x, y):
    with torch.no_grad():
        out = net(torch.tensor(x, dtype=torch.float32).view(1, -1, 1)).view(-1).numpy()
    return float(np.sum((out - y) ** 2) / np.sum(y ** 2))


def describe(net, width):
    def r(v):
        return float("%.7g" % v)

    lstm, dense = net.lstm, net.dense
    kernel = lstm.weight_ih_l0.detach().numpy().T            # 1 x 4H, gates input, forget, cell, output
    recurrent = lstm.weight_hh_l0.detach().numpy().T         # H x 4H
    bias = (lstm.bias_ih_l0 + lstm.bias_hh_l0).detach().numpy()
    return {
        "in_shape": [None, None, 1],
        "layers": [
            {"type": "lstm", "activation": "", "shape": [None, None, width],
             "weights": [[[r(v) for v in row] for row in kernel],
                         [[r(v) for v in row] for row in recurrent],
                         [r(v) for v in bias]]},
            {"type": "dense", "activation": "", "shape": [None, None, 1],
             "weights": [[[r(w)] for w in dense.weight.detach().numpy()[0]], [r(dense.bias.item())]]},
        ],
    }


def main(names):
    torch.set_num_threads(2)
    x = training_input(seed=7, seconds=24)
    check = training_input(seed=8, seconds=4)
    for index, (name, width, character, steps) in enumerate(MODELS):
        if names and name not in names:
            continue
        started = time.time()
        character.calibrate()
        net = train(width, x, character(x), seed=100 + index, steps=steps)
        factor = calibrate_output(net)
        esr = error_to_signal(net, check, character(check))
        with open(MODELS_FOLDER / name, "w", encoding="utf-8", newline="\n") as f:
            f.write(json.dumps(describe(net, width), separators=(",", ":")) + "\n")
        print("%s: width %d, %d steps, level x%.3f, error-to-signal %.4f on unseen input, %.0f s"
              % (name, width, steps, factor, esr, time.time() - started))


if __name__ == "__main__":
    main(sys.argv[1:])
