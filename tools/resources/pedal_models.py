"""Hand-set stand-ins for the ten neural models of the pedal effect, as
inference-kit JSON descriptions.

The embedded models are the trained ones (train_pedal_models.py); this module
is no longer run by generate_resources.py. Call write(folder) by hand to get
untrained, smooth-saturator models of the same shapes (e.g. to test the
effect without torch).

Each model is one LSTM layer of the width the pedal effect's table gives,
followed by a dense layer to one output. The weights are set by hand rather
than trained: every LSTM unit holds its input and output gates open and feeds
a driven, slightly offset tanh into its cell, so the model is a smooth
saturator; the forget gate gives some units a little memory (a softer top
end). Drive, asymmetry and memory differ per model. The dense layer averages
the units, removes the resting offset and sets the level so that a sine of
amplitude 0.5 comes out with a peak near 0.5.
"""

import json
import math

# file name, LSTM width, drive, asymmetry, forget-gate bias
MODELS = [
    ("Crunch_Lo.json", 20, 2.0, 0.15, -6.0),
    ("Crunch_Hi.json", 20, 6.0, 0.20, -6.0),
    ("Grit.json", 20, 4.0, 0.35, -4.0),
    ("Modern.json", 20, 14.0, 0.10, -6.0),
    ("Stack_Clean.json", 12, 1.2, 0.05, -3.0),
    ("Stack_OD.json", 16, 5.0, 0.15, -3.0),
    ("Nasty.json", 16, 20.0, 0.30, -5.0),
    ("Bass_Grind.json", 16, 8.0, 0.25, -2.0),
    ("Tape_Sat.json", 16, 1.8, 0.10, 0.0),
    ("Combo.json", 16, 3.0, 0.10, -2.0),
]

OPEN_GATE = 6.0


def sigmoid(x):
    return 1.0 / (1.0 + math.exp(-x))


class Lstm:
    """Reference forward pass (gate order input, forget, cell, output)."""

    def __init__(self, kernel, recurrent, bias):
        self.h_size = len(recurrent)
        self.kernel, self.recurrent, self.bias = kernel, recurrent, bias
        self.h = [0.0] * self.h_size
        self.c = [0.0] * self.h_size

    def step(self, x):
        n = self.h_size
        z = [self.kernel[0][j] * x + self.bias[j]
             + sum(self.h[k] * self.recurrent[k][j] for k in range(n)) for j in range(4 * n)]
        for k in range(n):
            i, f = sigmoid(z[k]), sigmoid(z[n + k])
            g, o = math.tanh(z[2 * n + k]), sigmoid(z[3 * n + k])
            self.c[k] = f * self.c[k] + i * g
            self.h[k] = o * math.tanh(self.c[k])
        return list(self.h)


def build(width, drive, asymmetry, forget_bias):
    kernel = [[0.0] * (4 * width)]
    recurrent = [[0.0] * (4 * width) for _ in range(width)]
    bias = [0.0] * (4 * width)
    for k in range(width):
        spread = 2.0 ** (1.5 * (k / (width - 1) - 0.5))     # drives from 0.6x to 1.7x
        bias[k] = OPEN_GATE                                  # input gate
        bias[width + k] = forget_bias                        # forget gate
        kernel[0][2 * width + k] = drive * spread            # cell candidate
        bias[2 * width + k] = asymmetry * (0.5 + k / width)
        bias[3 * width + k] = OPEN_GATE                      # output gate
    return kernel, recurrent, bias


def run(kernel, recurrent, bias, weights, offset, signal):
    lstm = Lstm(kernel, recurrent, bias)
    out = []
    for x in signal:
        h = lstm.step(x)
        out.append(sum(a * b for a, b in zip(weights, h)) + offset)
    return out


def describe(width, drive, asymmetry, forget_bias):
    kernel, recurrent, bias = build(width, drive, asymmetry, forget_bias)
    weights = [1.0 / width] * width
    settle = [0.0] * 400
    rest = run(kernel, recurrent, bias, weights, 0.0, settle)[-1]
    sine = [0.5 * math.sin(2 * math.pi * 110.0 * i / 48000.0) for i in range(2400)]
    level = max(abs(v - rest) for v in run(kernel, recurrent, bias, weights, 0.0, sine)[800:])
    scale = 0.5 / level
    weights = [w * scale for w in weights]
    offset = -rest * scale
    check = run(kernel, recurrent, bias, weights, offset, settle + sine)
    assert all(math.isfinite(v) for v in check)
    assert abs(check[399]) < 1e-6 and 0.45 < max(abs(v) for v in check[1200:]) < 0.55

    def r(v):
        return float("%.7g" % v)

    return {
        "in_shape": [None, None, 1],
        "layers": [
            {"type": "lstm", "activation": "", "shape": [None, None, width],
             "weights": [[[r(v) for v in row] for row in kernel],
                         [[r(v) for v in row] for row in recurrent],
                         [r(v) for v in bias]]},
            {"type": "dense", "activation": "", "shape": [None, None, 1],
             "weights": [[[r(w)] for w in weights], [r(offset)]]},
        ],
    }


def write(folder):
    for name, width, drive, asymmetry, forget_bias in MODELS:
        text = json.dumps(describe(width, drive, asymmetry, forget_bias), separators=(",", ":"))
        with open(folder / name, "w", encoding="utf-8", newline="\n") as f:
            f.write(text + "\n")
