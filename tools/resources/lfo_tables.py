"""LFO wave tables: comma-and-newline separated decimal text, 257 entries.

sine, triangle and sawup: four decimals right-aligned in ten characters;
square: whole numbers right-aligned in six; noise: sixteen held levels with three
leading blanks each and a final comma, so its 257th entry reads as 0.
"""

import math

NOISE_LEVELS = [-0.4485, -0.5660, 0.0835, -0.5842, -0.4821, 0.7291, 0.1653, -0.8736,
                0.1069, -0.5127, -0.8564, 0.8134, 0.0170, 0.4859, 0.0074, 0.5164]


def sine():
    return [math.sin(2.0 * math.pi * i / 256.0) for i in range(257)]


def triangle():
    values = []
    for i in range(257):
        if i <= 64:
            v = i / 64.0
        elif i <= 128:
            v = (128 - i) / 64.0
        elif i <= 192:
            v = -(i - 126) / 64.0
        elif i <= 255:
            v = -(257 - i) / 64.0
        else:
            v = 0.0
        values.append(v)
    return values


def saw_up():
    return [-1.0 + 2.0 * i / 255.0 for i in range(256)] + [-1.0]


def square():
    return [1] * 127 + [0] + [-1] * 128 + [1]


def _join(fields):
    return ",\n".join(fields)


def tables():
    """File name -> text."""
    return {
        "sine.dat": _join("%10.4f" % v for v in sine()),
        "triangle.dat": _join("%10.4f" % v for v in triangle()),
        "sawup.dat": _join("%10.4f" % v for v in saw_up()),
        "square.dat": _join("%6d" % v for v in square()),
        "noise.dat": "".join("   %.4f,\n" % level for level in NOISE_LEVELS for _ in range(16)),
    }


EXPECTED_SIZES = {"sine.dat": 3082, "triangle.dat": 3082, "sawup.dat": 3082,
                  "square.dat": 2054, "noise.dat": 2928}


def write(folder):
    for name, text in tables().items():
        data = text.encode("ascii")
        assert len(data) == EXPECTED_SIZES[name], (name, len(data))
        with open(folder / name, "wb") as f:
            f.write(data)
