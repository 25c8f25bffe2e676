"""The picture a preset pack shows when its folder holds none, as an 8-bit RGBA PNG.

preset_pack_default_image.png (288 x 128): a dark slate tile with a soft diagonal
sheen and three rounded bars in the accent yellow (0xfcc400) in its middle, standing
for stacked presets. Wide enough for the pack tiles (cropped to their 144 x 64 area)
and squarely centred for the square thumbnails (its centre 128 x 128 holds the bars).

Standard library only; the output is the same byte for byte on every run.
"""

from shadow_images import png_bytes

WIDTH, HEIGHT = 288, 128
ACCENT = (0xfc, 0xc4, 0x00)


def rounded_bar_coverage(x, y, left, top, width, height, radius):
    """Coverage 0..1 of the pixel centre in a rounded rectangle (one pixel of edge)."""
    cx = min(max(x + 0.5, left + radius), left + width - radius)
    cy = min(max(y + 0.5, top + radius), top + height - radius)
    distance = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5 - radius
    return min(max(0.5 - distance, 0.0), 1.0)


def pixel(x, y):
    sheen = (x + y) / (WIDTH + HEIGHT)
    base = [int(0x2a + 0x18 * sheen), int(0x2e + 0x18 * sheen), int(0x36 + 0x1a * sheen)]
    coverage = 0.0
    for index, (width, alpha) in enumerate(((72, 1.0), (56, 0.7), (40, 0.45))):
        top = 40 + index * 18
        left = (WIDTH - width) / 2
        coverage = max(coverage, alpha * rounded_bar_coverage(x, y, left, top, width, 12, 6))
    colour = [round(b + (a - b) * coverage) for a, b in zip(ACCENT, base)]
    return (colour[0], colour[1], colour[2], 255)


def write(folder):
    (folder / "preset_pack_default_image.png").write_bytes(png_bytes(WIDTH, HEIGHT, pixel))
