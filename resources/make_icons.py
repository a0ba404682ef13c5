#!/usr/bin/env python3
"""Draws Tarvello's images: the menu-bar template image (MenuIcon.png, MenuIcon@2x.png) and
the application icon (AppIcon.icns). Standard library only; run it from anywhere, it writes
next to itself.

Every shape is a signed distance field in points; a pixel's coverage is its distance to the
edge, which gives clean anti-aliased edges at every size without supersampling.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def box(px, py, cx, cy, hw, hh, r=0.0):
    """Distance to a rectangle centred on (cx, cy) with half sizes hw, hh and corner radius r."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def coverage(distance, scale):
    return min(max(0.5 - distance * scale, 0.0), 1.0)


def png(width, height, pixels):
    """An RGBA PNG from rows of (r, g, b, a) tuples of floats in 0..1."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes(round(c * 255) for c in (r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def render(size_points, pixels_per_point, layers):
    """Composites layers (distance function, colour function) front to back, over transparency."""
    n = round(size_points * pixels_per_point)
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            px = (x + 0.5) / pixels_per_point
            py = (y + 0.5) / pixels_per_point
            r = g = b = a = 0.0
            for distance, colour in layers:
                alpha = coverage(distance(px, py), pixels_per_point)
                if alpha <= 0.0:
                    continue
                cr, cg, cb, ca = colour(px, py)
                alpha *= ca
                r, g, b = (c * (1 - alpha) + n_ * alpha for c, n_ in zip((r, g, b), (cr, cg, cb)))
                a = a + alpha * (1 - a)
            row.append((r, g, b, a))
        rows.append(row)
    return png(n, n, rows)


# The menu-bar glyph, 22 x 22 points: a dialog's column browser whose rightmost column is
# filled, the column Tarvello scrolls into view. Black on transparency, so it works as a template.
def menu_glyph(px, py):
    outline = abs(box(px, py, 11, 11, 8.5, 6.5, 2.0)) - 0.75
    dividers = min(box(px, py, 8.0, 11, 0.5, 6.0), box(px, py, 13.0, 11, 0.5, 6.0))
    filled = box(px, py, 16.25, 11, 3.25, 6.5, 0.0)
    right_edge = box(px, py, 11, 11, 8.5, 6.5, 2.0)
    return min(outline, dividers, max(filled, right_edge))


def black(_px, _py):
    return (0.0, 0.0, 0.0, 1.0)


def solid(r, g, b, a=1.0):
    return lambda _px, _py: (r, g, b, a)


# The application icon on a 1024-point canvas: a blue tile holding a white dialog whose
# column browser sits scrolled to its right edge.
def tile(px, py):
    return box(px, py, 512, 512, 412, 412, 92)


def tile_colour(_px, py):
    t = min(max((py - 100) / 824, 0.0), 1.0)
    top, bottom = (0.27, 0.56, 0.98), (0.11, 0.29, 0.78)
    return tuple(a + (b - a) * t for a, b in zip(top, bottom)) + (1.0,)


def panel(px, py):
    return box(px, py, 512, 540, 320, 250, 36)


def columns(px, py):
    return min(box(px, py, 512 - 107, 556, 3, 210), box(px, py, 512 + 107, 556, 3, 210))


def title_bar(px, py):
    return max(panel(px, py), box(px, py, 512, 318, 320, 28))


def rows_in(column_x, count):
    def distance(px, py):
        return min(box(px, py, column_x, 388 + 56 * i, 80, 14, 14) for i in range(count))
    return distance


def selected_row(px, py):
    return box(px, py, 512 + 213, 444, 92, 22, 12)


def app_icon_layers():
    return [
        (tile, tile_colour),
        (panel, solid(1.0, 1.0, 1.0)),
        (title_bar, solid(0.90, 0.92, 0.95)),
        (columns, solid(0.80, 0.83, 0.88)),
        (rows_in(512 - 213, 6), solid(0.78, 0.81, 0.86)),
        (rows_in(512, 5), solid(0.78, 0.81, 0.86)),
        (rows_in(512 + 213, 4), solid(0.78, 0.81, 0.86)),
        (selected_row, solid(0.16, 0.42, 0.93)),
    ]


# icns entries: type code, edge in pixels. Each entry holds one PNG.
ICNS_ENTRIES = [
    (b"icp4", 16), (b"icp5", 32), (b"icp6", 64), (b"ic07", 128), (b"ic08", 256),
    (b"ic09", 512), (b"ic10", 1024), (b"ic11", 32), (b"ic12", 64), (b"ic13", 256),
    (b"ic14", 512),
]


def icns():
    images = {}
    for _, edge in ICNS_ENTRIES:
        if edge not in images:
            images[edge] = render(1024, edge / 1024, app_icon_layers())
    body = b"".join(kind + struct.pack(">I", 8 + len(images[edge])) + images[edge]
                    for kind, edge in ICNS_ENTRIES)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    write("MenuIcon.png", render(22, 1, [(menu_glyph, black)]))
    write("MenuIcon@2x.png", render(22, 2, [(menu_glyph, black)]))
    write("AppIcon.icns", icns())


if __name__ == "__main__":
    main()
