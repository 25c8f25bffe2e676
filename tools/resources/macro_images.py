"""The macro edit dialog's empty-state picture, macro_edit_infographic.png (360 x 150,
8-bit RGBA on transparent).

A macro handle (a light disc with the letter-less dot of a drag handle) on the left is
carried along a dotted arc onto a parameter knob on the right, whose four corner marks
light up as a drop target; a small badge sits on the knob's corner. Colours are the
GUI's own: text white 0xf1f1f1, accent yellow 0xfcc400, control grey 0x525660.

Standard library only; the output is the same byte for byte on every run.
"""

import math

from shadow_images import png_bytes

WIDTH, HEIGHT = 360, 150
WHITE = (0xf1, 0xf1, 0xf1)
ACCENT = (0xfc, 0xc4, 0x00)
GREY = (0x52, 0x56, 0x60)
DARK = (0x25, 0x26, 0x2c)

HANDLE = (70.0, 92.0)
KNOB = (272.0, 80.0)
KNOB_RADIUS = 34.0


def clamp(v):
    return min(max(v, 0.0), 1.0)


def disc(x, y, cx, cy, r):
    return clamp(r - math.hypot(x - cx, y - cy) + 0.5)


def ring(x, y, cx, cy, r, width, start=None, end=None):
    d = math.hypot(x - cx, y - cy)
    cover = clamp(width / 2 - abs(d - r) + 0.5)
    if start is not None and cover > 0.0:
        angle = math.atan2(x - cx, cy - y)  # 0 at the top, clockwise
        if not start <= angle <= end:
            return 0.0
    return cover


def segment(x, y, ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    t = clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy))
    return clamp(width / 2 - math.hypot(x - ax - t * dx, y - ay - t * dy) + 0.5)


def arc_dots():
    # A quadratic curve from the handle up and over to the knob, dotted.
    (ax, ay), (bx, by) = (HANDLE[0] + 22, HANDLE[1] - 16), (KNOB[0] - 52, KNOB[1] - 20)
    cx, cy = (ax + bx) / 2, 12.0
    dots = []
    for i in range(13):
        t = i / 12
        dots.append(((1 - t) ** 2 * ax + 2 * (1 - t) * t * cx + t * t * bx,
                     (1 - t) ** 2 * ay + 2 * (1 - t) * t * cy + t * t * by))
    return dots


DOTS = arc_dots()


def corner_marks(x, y):
    left, top = KNOB[0] - 48, KNOB[1] - 48
    right, bottom = KNOB[0] + 48, KNOB[1] + 48
    cover = 0.0
    for px, sx in ((left, 1), (right, -1)):
        for py, sy in ((top, 1), (bottom, -1)):
            cover = max(cover, segment(x, y, px, py, px + 14 * sx, py, 3.0), segment(x, y, px, py, px, py + 14 * sy, 3.0))
    return cover


def pixel(x, y):
    x, y = x + 0.5, y + 0.5
    layers = []  # (colour, coverage), painted in order
    layers.append((GREY, ring(x, y, KNOB[0], KNOB[1], KNOB_RADIUS, 6.0)))
    layers.append((ACCENT, ring(x, y, KNOB[0], KNOB[1], KNOB_RADIUS, 6.0, -2.4, 0.9)))
    layers.append((WHITE, disc(x, y, KNOB[0], KNOB[1], 24.0)))
    layers.append((DARK, segment(x, y, KNOB[0], KNOB[1], KNOB[0] + 14 * math.sin(0.9), KNOB[1] - 14 * math.cos(0.9), 4.0)))
    layers.append((ACCENT, corner_marks(x, y)))
    layers.append((ACCENT, disc(x, y, KNOB[0] + 40, KNOB[1] + 40, 9.0)))
    layers.append((DARK, disc(x, y, KNOB[0] + 40, KNOB[1] + 40, 3.0)))
    for dx, dy in DOTS:
        layers.append((WHITE, disc(x, y, dx, dy, 2.2)))
    # The arrow head at the end of the arc.
    end_x, end_y = DOTS[-1]
    layers.append((WHITE, segment(x, y, end_x, end_y, end_x - 11, end_y - 3, 3.0)))
    layers.append((WHITE, segment(x, y, end_x, end_y, end_x - 5, end_y - 11, 3.0)))
    # The handle: a white disc with a dark dot, a soft halo, and a pointer below it.
    layers.append((WHITE, 0.2 * disc(x, y, HANDLE[0], HANDLE[1], 30.0)))
    layers.append((WHITE, disc(x, y, HANDLE[0], HANDLE[1], 20.0)))
    layers.append((DARK, disc(x, y, HANDLE[0], HANDLE[1], 8.0)))
    layers.append((GREY, segment(x, y, HANDLE[0] - 40, HANDLE[1] + 40, HANDLE[0] + 40, HANDLE[1] + 40, 4.0)))

    r = g = b = a = 0.0
    for colour, cover in layers:
        if cover <= 0.0:
            continue
        # "Over" compositing on premultiplied values.
        r = colour[0] * cover + r * (1 - cover)
        g = colour[1] * cover + g * (1 - cover)
        b = colour[2] * cover + b * (1 - cover)
        a = 255 * cover + a * (1 - cover)
    if a <= 0.0:
        return (0, 0, 0, 0)
    return (round(r * 255 / a), round(g * 255 / a), round(b * 255 / a), round(a))


def write(folder):
    (folder / "macro_edit_infographic.png").write_bytes(png_bytes(WIDTH, HEIGHT, pixel))
