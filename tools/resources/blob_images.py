"""Pictures of the macro page's blob: two environment cube maps and the surface gradients.

PP_Irradiance.dds (128 x 128 per face, 1 level) and PP_Radiance.dds (128 x 128 per face,
5 levels): a procedural studio (a dim room brighter towards the ceiling, an overhead key
softbox, a side strip light and a warm rim light), each light a spherical Gaussian
lobe. The radiance map's level n holds the room blurred for roughness n / 4 (a GGX-like
lobe of sharpness 2 / roughness^4 as a spherical Gaussian, level 0 unblurred); the
irradiance map holds it blurred by a cosine lobe (sharpness 2.133) and normalised, so a
uniform room of radiance 1 gives 1. Both are computed in closed form: the integral of
a product of two spherical Gaussians is exact. Files: "DDS " with the DX10 extended
header, a cube map of RGBA half floats (DXGI format 10), faces +X -X +Y -Y +Z -Z, each
face's levels in turn.

The 17 gradients (512 x 512, 8-bit RGB) are wrapped radially around the blob: the
picture's centre lies at the top pole, its corners at the bottom pole.

Standard library only; the output is the same byte for byte on every run.
"""

import math
import random
import struct
import zlib

CUBE_SIZE = 128
RADIANCE_LEVELS = 5

# (direction, sharpness, RGB radiance)
ROOM_LOBES = [
    ((0.0, 1.0, 0.0), 1.2, (0.55, 0.55, 0.6)),       # ceiling glow
    ((0.15, 0.9, 0.4), 40.0, (7.0, 6.8, 6.5)),       # overhead key softbox
    ((-0.95, 0.2, 0.25), 14.0, (2.2, 2.3, 2.6)),     # side strip light
    ((0.6, 0.35, -0.7), 60.0, (4.0, 2.6, 1.5)),      # warm rim light
]
ROOM_CONSTANT = (0.06, 0.06, 0.07)


def normalise(v):
    length = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / length, v[1] / length, v[2] / length)


LOBES = [(normalise(d), sharpness, colour) for d, sharpness, colour in ROOM_LOBES]


def lobe_blurred(direction, lobe_axis, lobe_sharpness, kernel_sharpness):
    """A unit spherical Gaussian lobe convolved with a normalised one around direction."""
    if kernel_sharpness is None:
        d = sum(a * b for a, b in zip(direction, lobe_axis))
        return math.exp(lobe_sharpness * (d - 1.0))
    k = kernel_sharpness
    s = lobe_sharpness
    v = [s * a + k * b for a, b in zip(lobe_axis, direction)]
    r = math.sqrt(sum(c * c for c in v))
    shape = (1.0 - math.exp(-2.0 * r)) / r if r > 1e-6 else 2.0
    return math.exp(r - s - k) * shape * k / (1.0 - math.exp(-2.0 * k))


def room(direction, kernel_sharpness):
    rgb = list(ROOM_CONSTANT)
    for axis, sharpness, colour in LOBES:
        w = lobe_blurred(direction, axis, sharpness, kernel_sharpness)
        for c in range(3):
            rgb[c] += w * colour[c]
    return rgb


def face_direction(face, s, t):
    # OpenGL's cube-map face orientation; row 0 of a face is t = -1.
    if face == 0:
        d = (1.0, -t, -s)
    elif face == 1:
        d = (-1.0, -t, s)
    elif face == 2:
        d = (s, 1.0, t)
    elif face == 3:
        d = (s, -1.0, -t)
    elif face == 4:
        d = (s, -t, 1.0)
    else:
        d = (-s, -t, -1.0)
    return normalise(d)


def dds_header(size, levels):
    header = bytearray(148)
    header[0:4] = b"DDS "
    struct.pack_into("<7I", header, 4, 124, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000, size, size, size * 8, 0, levels)
    struct.pack_into("<2I", header, 76, 32, 0x4)  # pixel format: size, FOURCC
    header[84:88] = b"DX10"
    struct.pack_into("<2I", header, 108, 0x8 | 0x1000 | 0x400000, 0x200 | 0xFC00)  # complex mipmapped cube
    struct.pack_into("<5I", header, 128, 10, 3, 0x4, 1, 0)  # RGBA16F, 2-D, cube, 1 element
    return header


def cube_map(levels, sharpness_of_level):
    data = dds_header(CUBE_SIZE, levels)
    for face in range(6):
        for level in range(levels):
            size = CUBE_SIZE >> level
            kernel = sharpness_of_level(level)
            for y in range(size):
                t = 2.0 * (y + 0.5) / size - 1.0
                for x in range(size):
                    s = 2.0 * (x + 0.5) / size - 1.0
                    r, g, b = room(face_direction(face, s, t), kernel)
                    data += struct.pack("<4e", r, g, b, 1.0)
    return bytes(data)


def radiance_sharpness(level):
    if level == 0:
        return None
    alpha = (level / (RADIANCE_LEVELS - 1)) ** 2
    return 2.0 / (alpha * alpha)


# Gradients ---------------------------------------------------------------------------

GRADIENT_SIZE = 512


def png_rgb(size, pixel):
    """pixel(u, v) -> (r, g, b) floats 0..1 with u, v the pixel centre in 0..1; rows
    filtered with "Up" so that smooth pictures compress well."""
    rows = bytearray()
    previous = bytes(size * 3)
    for y in range(size):
        row = bytearray()
        v = (y + 0.5) / size
        for x in range(size):
            rgb = pixel((x + 0.5) / size, v)
            row.extend(max(0, min(255, int(round(c * 255.0)))) for c in rgb)
        rows.append(2)
        rows.extend((a - b) & 0xFF for a, b in zip(row, previous))
        previous = bytes(row)

    def chunk(kind, payload):
        body = kind + payload
        return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def ramp(stops, x):
    """Piecewise-linear colour ramp over (position, "rrggbb") stops."""
    x = max(0.0, min(1.0, x))
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if x <= p1:
            f = 0.0 if p1 == p0 else (x - p0) / (p1 - p0)
            a, b = hex_colour(c0), hex_colour(c1)
            return tuple(a[i] + (b[i] - a[i]) * f for i in range(3))
    return hex_colour(stops[-1][1])


def radius(u, v):
    """0 at the centre, 1 at the corners."""
    return math.hypot(u - 0.5, v - 0.5) / math.sqrt(0.5)


def angle(u, v):
    return (math.atan2(v - 0.5, u - 0.5) / (2.0 * math.pi)) % 1.0


class ValueNoise:
    """Smooth random values on a periodic lattice, bilinear with a smoothstep fade."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.values = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def __call__(self, u, v):
        x, y = u * self.cells, v * self.cells
        ix, iy = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - ix, y - iy
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        n = self.cells
        a = self.values[iy % n][ix % n]
        b = self.values[iy % n][(ix + 1) % n]
        c = self.values[(iy + 1) % n][ix % n]
        d = self.values[(iy + 1) % n][(ix + 1) % n]
        return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy


def fractal(noises, u, v):
    total, weight, amplitude = 0.0, 0.0, 1.0
    for noise in noises:
        total += amplitude * noise(u, v)
        weight += amplitude
        amplitude *= 0.5
    return total / weight


def mix(a, b, f):
    return tuple(a[i] + (b[i] - a[i]) * f for i in range(3))


def gradient_pictures():
    concrete_noise = [ValueNoise(11, 8), ValueNoise(12, 32), ValueNoise(13, 128)]
    metal_noise = [ValueNoise(21, 16), ValueNoise(22, 64), ValueNoise(23, 256)]
    gold_noise = [ValueNoise(31, 64), ValueNoise(32, 256)]
    star_rng = random.Random(41)
    stars = [(star_rng.random(), star_rng.random(), 0.002 + 0.004 * star_rng.random()) for _ in range(90)]
    nebula = [ValueNoise(42, 6), ValueNoise(43, 24)]

    def black_and_white_1(u, v):
        return ramp([(0.0, "ffffff"), (1.0, "000000")], radius(u, v))

    def black_and_white_2(u, v):
        w = 0.5 + 0.5 * math.cos(radius(u, v) * 2.0 * math.pi * 6.0)
        return (w, w, w)

    def black_and_white_3(u, v):
        w = 1.0 if int(angle(u, v) * 12.0) % 2 == 0 else 0.08
        return (w, w, w)

    def coral(u, v):
        return ramp([(0.0, "fff1e0"), (0.35, "ff9a7a"), (0.7, "f0506e"), (1.0, "7a1f4a")], radius(u, v))

    def grove(u, v):
        r = radius(u, v) + 0.04 * math.sin(angle(u, v) * 2.0 * math.pi * 7.0)
        return ramp([(0.0, "e8f5c8"), (0.3, "7cc46a"), (0.65, "2e7d4f"), (1.0, "0f3324")], r)

    def neon(u, v):
        return ramp([(0.0, "fffbe0"), (0.25, "ff3df2"), (0.6, "6a2cff"), (1.0, "00e5ff")], radius(u, v))

    def seafoam(u, v):
        return ramp([(0.0, "ffffff"), (0.4, "a8f0da"), (0.8, "2bb3a3"), (1.0, "105e6b")], radius(u, v))

    def spacey(u, v):
        cloud = fractal(nebula, u, v)
        colour = mix(hex_colour("0b0624"), hex_colour("5a2a8c"), max(0.0, cloud - 0.35) * 1.6)
        for sx, sy, size in stars:
            d = math.hypot(u - sx, v - sy)
            if d < size:
                colour = mix(colour, (1.0, 1.0, 1.0), 1.0 - d / size)
        return colour

    def sunset(u, v):
        return ramp([(0.0, "fff3b0"), (0.25, "ffc14d"), (0.5, "ff6b3d"), (0.75, "c2306b"), (1.0, "3b1460")],
                    radius(u, v))

    def concrete(u, v):
        w = 0.35 + 0.4 * fractal(concrete_noise, u, v)
        return (w, w * 0.98, w * 0.95)

    def grid(u, v):
        cell_u, cell_v = (u * 16.0) % 1.0, (v * 16.0) % 1.0
        line = min(cell_u, 1.0 - cell_u, cell_v, 1.0 - cell_v) < 0.06
        return hex_colour("e9f1ff") if line else hex_colour("1b2238")

    def crushed_metal(u, v):
        streak = 0.5 + 0.5 * math.sin((u * 3.0 + fractal(metal_noise, u, v) * 4.0) * 2.0 * math.pi)
        w = 0.3 + 0.35 * fractal(metal_noise, v, u) + 0.25 * streak
        return (w * 0.95, w * 0.97, w)

    def bricks(u, v):
        rows = v * 16.0
        row = int(rows)
        shift = 0.5 if row % 2 else 0.0
        columns = u * 8.0 + shift
        mortar = (rows % 1.0) < 0.1 or (columns % 1.0) < 0.05
        if mortar:
            return hex_colour("d8d0c4")
        tone = random.Random(row * 31 + int(columns)).random()
        return mix(hex_colour("8c3b2a"), hex_colour("b5573a"), tone)

    def neptune(u, v):
        band = 0.5 + 0.5 * math.sin(radius(u, v) * 2.0 * math.pi * 4.0 + 1.3 * math.sin(angle(u, v) * 2.0 * math.pi))
        return mix(ramp([(0.0, "cfe9ff"), (1.0, "1a3f9e")], radius(u, v)), hex_colour("0a1a4f"), 0.35 * band)

    def tendo(u, v):
        stripe = 0.5 + 0.5 * math.sin((u + v) * 2.0 * math.pi * 6.0)
        return mix(hex_colour("1f6f78"), hex_colour("f2d0a4"), stripe * stripe * (3.0 - 2.0 * stripe))

    def yellow_gold(u, v):
        shine = 0.5 + 0.5 * math.cos(radius(u, v) * 2.0 * math.pi * 1.5)
        return ramp([(0.0, "6b4a12"), (0.5, "d4a12a"), (1.0, "fff0b3")], shine)

    def yellow_gold_hires(u, v):
        shine = 0.5 + 0.5 * math.cos(radius(u, v) * 2.0 * math.pi * 1.5)
        grain = fractal(gold_noise, u, v) - 0.5
        return ramp([(0.0, "5e3f0c"), (0.5, "d9a52c"), (1.0, "fff4c2")], shine + 0.25 * grain)

    return {
        "black_and_white_1.png": black_and_white_1,
        "black_and_white_2.png": black_and_white_2,
        "black_and_white_3.png": black_and_white_3,
        "coral.png": coral,
        "grove.png": grove,
        "neon.png": neon,
        "seafoam.png": seafoam,
        "spacey.png": spacey,
        "sunset.png": sunset,
        "concrete.png": concrete,
        "grid.png": grid,
        "crushed_metal.png": crushed_metal,
        "bricks.png": bricks,
        "neptune.png": neptune,
        "tendo.png": tendo,
        "yellow_gold.png": yellow_gold,
        "yellow_gold_hires.png": yellow_gold_hires,
    }


def write(folder):
    (folder / "PP_Irradiance.dds").write_bytes(cube_map(1, lambda level: 2.133))
    (folder / "PP_Radiance.dds").write_bytes(cube_map(RADIANCE_LEVELS, radiance_sharpness))
    for name, pixel in gradient_pictures().items():
        (folder / name).write_bytes(png_rgb(GRADIENT_SIZE, pixel))
