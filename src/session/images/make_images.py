#!/usr/bin/env python3
"""Draws the error dialog's pictures: the background (479 x 208) and the icon (53 x 57).

Plain Python (zlib only), so the pictures can be redrawn on any machine:
    python3 src/host/images/make_images.py
writes erro_fundo.png and erro_icone.png beside this script. Shapes are sampled 4 x 4 per pixel for
smooth edges.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
NAVY = (0x1B, 0x2F, 0x5E)
BLUE = (0x2F, 0x6D, 0xB5)
SUB = 4  # samples per pixel edge


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def coverage(inside, x, y):
    """Share of the pixel (x, y) for which inside(px, py) holds."""
    hits = 0
    for i in range(SUB):
        for j in range(SUB):
            if inside(x + (i + 0.5) / SUB, y + (j + 0.5) / SUB):
                hits += 1
    return hits / (SUB * SUB)


def background():
    width, height = 479, 208
    panel = 150  # the navy strip on the left; the text area starts at 159
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x < panel:
                # Vertical gradient with a soft diagonal sheen.
                color = mix(BLUE, NAVY, y / (height - 1))
                sheen = max(0.0, 1.0 - abs((x + y * 0.6) - 120) / 60.0) * 0.18
                color = mix(color, (255, 255, 255), sheen)
                # Two large rings as an emblem.
                for cx, cy, radius in ((75, 104, 52), (75, 104, 36)):
                    d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                    ring = max(0.0, 1.0 - abs(d - radius) / 2.0)
                    color = mix(color, (255, 255, 255), ring * 0.35)
            elif x < panel + 3:
                color = mix(NAVY, (255, 255, 255), (x - panel + 1) / 4)
            else:
                color = (255, 255, 255)
                # A faint band behind the title area and a rule above the OK button.
                if 14 <= y < 64 and 159 <= x < 471:
                    color = mix((255, 255, 255), (0xE8, 0xEF, 0xF8), 1.0 - (y - 14) / 50)
                if y == 164 and 159 <= x < 464:
                    color = (0xC8, 0xD3, 0xE4)
            # One-pixel frame: the dialog has no border of its own.
            if x == 0 or y == 0 or x == width - 1 or y == height - 1:
                color = NAVY
            row.append(color + (255,))
        rows.append(row)
    write_png(os.path.join(HERE, "erro_fundo.png"), width, height, rows)


def icon():
    width, height = 53, 57
    cx, cy, radius = 26.5, 28.5, 24.0

    def disc(px, py):
        return math.hypot(px - cx, py - cy) <= radius

    def bar(px, py):  # the stroke of the exclamation mark, rounded at both ends
        top, bottom, half = 12.0, 33.0, 3.6
        if top <= py <= bottom:
            return abs(px - cx) <= half * (1.0 - 0.25 * (py - top) / (bottom - top))
        return math.hypot(px - cx, py - top) <= half

    def dot(px, py):
        return math.hypot(px - cx, py - 41.0) <= 3.9

    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            a = coverage(disc, x, y)
            if a == 0:
                row.append((0, 0, 0, 0))
                continue
            shade = mix(BLUE, NAVY, min(1.0, max(0.0, (y - 4) / 48)))
            white = max(coverage(bar, x, y), coverage(dot, x, y))
            row.append(mix(shade, (255, 255, 255), white) + (round(255 * a),))
        rows.append(row)
    write_png(os.path.join(HERE, "erro_icone.png"), width, height, rows)


if __name__ == "__main__":
    background()
    icon()
