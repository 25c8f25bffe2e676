"""Minimal WAV and AIFF writers for the generated resources (standard library only).

Samples are floats in -1..1, one list per channel; integer formats are rounded
and clipped, 32-bit WAV is written as IEEE float.
"""

import array
import struct
import sys


def _to_ints(channels, bits):
    full_scale = (1 << (bits - 1)) - 1
    lo, hi = -full_scale - 1, full_scale
    frames = len(channels[0])
    out = array.array("i", bytes(4 * frames * len(channels)))
    k = 0
    for i in range(frames):
        for ch in channels:
            v = int(round(ch[i] * full_scale))
            out[k] = lo if v < lo else hi if v > hi else v
            k += 1
    return out


def _pcm_bytes(channels, bits, big_endian):
    ints = _to_ints(channels, bits)
    if bits == 16:
        data = array.array("h", ints)
    else:
        data = ints
    if (sys.byteorder == "big") != big_endian:
        data.byteswap()
    raw = data.tobytes()
    if bits != 24:
        return raw
    # Keep the three significant bytes of each 32-bit word.
    packed = bytearray(3 * len(ints))
    if big_endian:
        packed[0::3], packed[1::3], packed[2::3] = raw[1::4], raw[2::4], raw[3::4]
    else:
        packed[0::3], packed[1::3], packed[2::3] = raw[0::4], raw[1::4], raw[2::4]
    return bytes(packed)


def write_wav(path, channels, sample_rate, bits, float_data=False):
    num_channels = len(channels)
    frames = len(channels[0])
    if float_data:
        assert bits == 32
        data = array.array("f", (ch[i] for i in range(frames) for ch in channels))
        if sys.byteorder == "big":
            data.byteswap()
        payload = data.tobytes()
        format_tag = 3
    else:
        payload = _pcm_bytes(channels, bits, big_endian=False)
        format_tag = 1
    block_align = num_channels * bits // 8
    fmt = struct.pack("<HHIIHH", format_tag, num_channels, sample_rate,
                      sample_rate * block_align, block_align, bits)
    chunks = b"fmt " + struct.pack("<I", len(fmt)) + fmt
    if float_data:
        chunks += b"fact" + struct.pack("<II", 4, frames)
    chunks += b"data" + struct.pack("<I", len(payload)) + payload
    if len(payload) % 2:
        chunks += b"\0"
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks)


def _extended80(value):
    """IEEE 754 80-bit extended encoding of a positive integer (AIFF sample rate)."""
    value = int(value)
    exponent = value.bit_length() - 1
    mantissa = value << (63 - exponent)
    return struct.pack(">HQ", 16383 + exponent, mantissa)


def write_aiff(path, channels, sample_rate, bits=16):
    num_channels = len(channels)
    frames = len(channels[0])
    payload = _pcm_bytes(channels, bits, big_endian=True)
    comm = struct.pack(">hIh", num_channels, frames, bits) + _extended80(sample_rate)
    ssnd = struct.pack(">II", 0, 0) + payload
    chunks = b"COMM" + struct.pack(">I", len(comm)) + comm
    chunks += b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    if len(ssnd) % 2:
        chunks += b"\0"
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">I", 4 + len(chunks)) + b"AIFF" + chunks)
