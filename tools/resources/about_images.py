"""The about page's picture, about_background.jpg (720 x 704, baseline JPEG).

A dark blue-violet night gradient crossed by five glowing bass waves (long, slow sine
curves in the accent yellow, the sub-oscillator violet and a cool teal) over a faint
grid, with a soft vignette. Deterministic: no random numbers, fixed arithmetic.
"""

import math

import jpeg_writer

WIDTH, HEIGHT = 720, 704

# (centre y as a fraction of the height, amplitude in px, wavelength in px, phase,
#  glow width in px, colour)
WAVES = [
    (0.62, 70.0, 520.0, 0.0, 7.0, (252, 196, 0)),
    (0.58, 46.0, 300.0, 1.3, 5.0, (181, 69, 237)),
    (0.66, 90.0, 760.0, 2.2, 9.0, (51, 202, 193)),
    (0.55, 28.0, 190.0, 0.6, 3.5, (252, 196, 0)),
    (0.70, 55.0, 410.0, 4.0, 4.0, (181, 69, 237)),
]


def pixel(x, y):
    fy = y / (HEIGHT - 1)
    fx = x / (WIDTH - 1)
    # Night gradient: deep blue at the top to violet-black at the bottom.
    r = 16 + 22 * fy
    g = 18 + 6 * (1 - fy)
    b = 38 + 30 * (1 - fy)

    # A faint grid, like a scope's graticule.
    if x % 48 == 0 or y % 48 == 0:
        r, g, b = r + 6, g + 7, b + 10

    for centre, amplitude, wavelength, phase, width, colour in WAVES:
        wave_y = centre * HEIGHT + amplitude * math.sin(2 * math.pi * x / wavelength + phase) * (0.6 + 0.4 * fx)
        d = abs(y - wave_y) / width
        glow = math.exp(-d * d) + 0.25 * math.exp(-d * d / 16.0)
        r += colour[0] * glow
        g += colour[1] * glow
        b += colour[2] * glow

    # Vignette.
    dx, dy = fx - 0.5, fy - 0.5
    shade = max(0.0, 1.0 - 0.9 * (dx * dx + dy * dy))
    return tuple(max(0, min(255, int(round(c * shade)))) for c in (r, g, b))


def picture():
    return [[pixel(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]


def write(folder):
    (folder / "about_background.jpg").write_bytes(jpeg_writer.encode(WIDTH, HEIGHT, picture(), quality=88))
