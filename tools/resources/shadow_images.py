"""Soft shadow pictures of the editor's controls, written as 8-bit RGBA PNG files.

handle_shadow.png (56 x 56): the drop shadow under a round handle, drawn at twice
the size of the square it covers (the 16-pixel handle body becomes a 32-pixel disc),
black with a Gaussian-like falloff that reaches nothing at the picture's edge.

slider_shadow_3_slice_2x.png (180 x 24): the inner shadow of a slider track, a
12-pixel-high pill shown at half size: dark just inside the top edge, fading
downwards, transparent outside the pill. Its ends are semicircles inside the 24-pixel
square caps, so the 132-pixel middle is the same in every column and stretches.

SliderBGx4.png (416 x 48): the track of a parameter slider at four times its 104 x 12
size: a pill of the control background colour 8 units high from x 1 to 101 (centre
line y 8), darker along its top edge.

mixer_slider_background_4x.png (608 x 48): the bar behind a mixer strip's volume
slider at four times its 152 x 12 size: a pill of the control background colour
filling the picture, darker along its top edge.

knob_shadow.png (76 x 76): the soft shadow under a knob's cap, a disc of radius 28
moved 4 pixels down from the centre, blurred; the knob scales it to 19/14 of its cap.

linecursorbig.png (28 x 11): the drag cursor of the number sliders, a white
horizontal bar with a dark rim whose centre (14, 5) is the hot spot.

magnifier.png (100 x 100): the zoom cursor of the sample waveform, a magnifying glass:
a thick black ring (centre (38, 38), radius 30, 10 wide) with a white inner edge, a
faintly white lens and a short black handle towards the lower right.

Standard library only (zlib and struct for the PNG); the output is the same byte for
byte on every run.
"""

import math
import struct
import zlib


def png_bytes(width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255; rows unfiltered, deflate level 9."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def blurred_coverage(signed_distance, sigma):
    """Coverage of a shape edge blurred by a Gaussian: 1 deep inside, 0 far outside."""
    return 0.5 * math.erfc(signed_distance / (sigma * math.sqrt(2.0)))


def pill_distance(x, y, left, right, centre_y, radius):
    """Signed distance to a horizontal pill (negative inside)."""
    nearest_x = min(max(x, left), right)
    return math.hypot(x - nearest_x, y - centre_y) - radius


def alpha_byte(value):
    return max(0, min(255, int(round(value * 255.0))))


def handle_shadow(x, y):
    # A disc of radius 16 at the centre, blurred with sigma 4, at most 50 % black.
    distance = math.hypot(x + 0.5 - 28.0, y + 0.5 - 28.0) - 16.0
    return (0, 0, 0, alpha_byte(0.5 * blurred_coverage(distance, 4.0)))


def slider_shadow(x, y):
    # The pill fills the picture (corner radius 12); the shadow is what a copy of it,
    # moved 4 pixels down and blurred with sigma 3, leaves uncovered inside it.
    px, py = x + 0.5, y + 0.5
    inside = min(1.0, max(0.0, 0.5 - pill_distance(px, py, 12.0, 168.0, 12.0, 12.0)))
    lit = blurred_coverage(pill_distance(px, py - 4.0, 12.0, 168.0, 12.0, 12.0), 3.0)
    return (0, 0, 0, alpha_byte(0.45 * inside * (1.0 - lit)))


def slider_background(x, y):
    # Units of a quarter pixel: the pill's ends are semicircles of radius 16 centred
    # at x 20 and 388 on row 32; a copy moved 6 down and blurred lights its inside.
    px, py = x + 0.5, y + 0.5
    inside = min(1.0, max(0.0, 0.5 - pill_distance(px, py, 20.0, 388.0, 32.0, 16.0)))
    lit = blurred_coverage(pill_distance(px, py - 6.0, 20.0, 388.0, 32.0, 16.0), 5.0)
    shade = 1.0 - 0.45 * (1.0 - lit)
    return (int(round(0x25 * shade)), int(round(0x26 * shade)), int(round(0x2C * shade)), alpha_byte(inside))


def mixer_slider_background(x, y):
    # Units of a quarter pixel: ends of radius 24 centred at x 24 and 584 on row 24; a
    # copy moved 6 down and blurred lights the inside, leaving the top edge dark.
    px, py = x + 0.5, y + 0.5
    inside = min(1.0, max(0.0, 0.5 - pill_distance(px, py, 24.0, 584.0, 24.0, 24.0)))
    lit = blurred_coverage(pill_distance(px, py - 6.0, 24.0, 584.0, 24.0, 24.0), 5.0)
    shade = 1.0 - 0.45 * (1.0 - lit)
    return (int(round(0x25 * shade)), int(round(0x26 * shade)), int(round(0x2C * shade)), alpha_byte(inside))


def knob_shadow(x, y):
    # A disc of radius 28, 4 pixels below the centre, blurred with sigma 4, at most 60 % black.
    distance = math.hypot(x + 0.5 - 38.0, y + 0.5 - 42.0) - 28.0
    return (0, 0, 0, alpha_byte(0.6 * blurred_coverage(distance, 4.0)))


def line_cursor(x, y):
    # A 3-pixel white bar from x 3 to 24 on rows 4 to 6, inside a 1-pixel dark rim.
    if 3 <= x <= 24 and 4 <= y <= 6:
        return (255, 255, 255, 255)
    if 2 <= x <= 25 and 3 <= y <= 7:
        return (20, 20, 22, 230)
    return (0, 0, 0, 0)


def magnifier(x, y):
    px, py = x + 0.5, y + 0.5
    r = math.hypot(px - 38.0, py - 38.0)
    # The handle: a 14-wide bar along the diagonal from the ring to (92, 92).
    t = ((px - 38.0) + (py - 38.0)) / 2.0
    off = abs((px - 38.0) - (py - 38.0)) / math.sqrt(2.0)
    if 30.0 < t * math.sqrt(2.0) < 76.0 and off <= 7.0:
        return (0, 0, 0, 255)
    if 25.0 <= r <= 35.0:
        return (0, 0, 0, 255)
    if 21.0 <= r < 25.0:
        return (255, 255, 255, 255)
    if r < 21.0:
        return (255, 255, 255, 40)
    return (0, 0, 0, 0)


IMAGES = {
    "handle_shadow.png": (56, 56, handle_shadow),
    "slider_shadow_3_slice_2x.png": (180, 24, slider_shadow),
    "SliderBGx4.png": (416, 48, slider_background),
    "mixer_slider_background_4x.png": (608, 48, mixer_slider_background),
    "knob_shadow.png": (76, 76, knob_shadow),
    "linecursorbig.png": (28, 11, line_cursor),
    "magnifier.png": (100, 100, magnifier),
}


def write(folder):
    for name, (width, height, pixel) in IMAGES.items():
        (folder / name).write_bytes(png_bytes(width, height, pixel))
