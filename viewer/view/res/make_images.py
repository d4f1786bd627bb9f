#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Draws the view's images: the logo (a 256 x 256 PNG with alpha whose bottom
# 25 rows hold the strip the view shows) and the three navigation cursors
# (32 x 32 XPM). Run it in this folder; the outputs are committed beside it.
import math
import struct
import zlib

# A 5 x 7 pixel font for the few letters the logo needs.
FONT = {
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
}


def write_png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def make_logo():
    size = 256
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    strip_top = size - 25  # rows counted from the top of the picture
    # A mesh-like mark: a small triangle fan, then the name in 2x pixels.
    cx, cy = 12, strip_top + 12
    for y in range(strip_top, size):
        for x in range(0, 26):
            dx, dy = x - cx, y - cy
            r = math.hypot(dx, dy)
            if r <= 10.5:
                edge = abs(math.sin(3 * math.atan2(dy, dx))) < 0.18 or r > 9.5
                pixels[y][x] = (40, 70, 140, 255) if edge else (90, 140, 210, 200)
    x0, y0 = 32, strip_top + 5
    for i, letter in enumerate("VELMORA"):
        glyph = FONT[letter]
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "1":
                    for sy in range(2):
                        for sx in range(2):
                            px = x0 + i * 13 + gx * 2 + sx
                            py = y0 + gy * 2 + sy
                            pixels[py][px] = (40, 60, 110, 255)
    rows = [[c for p in row for c in p] for row in pixels]
    write_png("logo.png", size, size, rows)


def write_xpm(path, name, grid, hotspot):
    colours = {".": "None", "#": "#000000", "o": "#FFFFFF"}
    with open(path, "w") as f:
        f.write("/* XPM */\n")
        f.write(f"/* SPDX-License-Identifier: MIT */\nstatic const char* const {name}[] = {{\n")
        f.write(f'"32 32 3 1 {hotspot[0]} {hotspot[1]}",\n')
        for key, value in colours.items():
            f.write(f'"{key} c {value}",\n')
        f.write(",\n".join(f'"{"".join(row)}"' for row in grid))
        f.write("};\n")


def blank():
    return [["."] * 32 for _ in range(32)]


def outline(grid):
    """Gives every black pixel a white border so the cursor shows on any background."""
    out = [row[:] for row in grid]
    for y in range(32):
        for x in range(32):
            if grid[y][x] != "#":
                continue
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    yy, xx = y + dy, x + dx
                    if 0 <= yy < 32 and 0 <= xx < 32 and grid[yy][xx] == ".":
                        out[yy][xx] = "o"
    return out


def make_rotate():
    g = blank()
    for t in range(0, 300, 2):
        a = math.radians(t)
        x, y = 16 + 10 * math.cos(a), 16 - 10 * math.sin(a)
        g[round(y)][round(x)] = "#"
    # Arrow head at the end of the arc.
    a = math.radians(300)
    hx, hy = round(16 + 10 * math.cos(a)), round(16 - 10 * math.sin(a))
    for d in range(5):
        g[hy - d][hx] = "#"
        g[hy][hx - d] = "#"
    return outline(g)


def make_pan():
    g = blank()
    for i in range(4, 29):
        g[16][i] = "#"
        g[i][16] = "#"
    for d in range(1, 5):
        for s in (-d, d):
            g[4 + d][16 + s] = "#"
            g[28 - d][16 + s] = "#"
            g[16 + s][4 + d] = "#"
            g[16 + s][28 - d] = "#"
    return outline(g)


def make_zoom():
    g = blank()
    for t in range(0, 360, 3):
        a = math.radians(t)
        g[round(12 + 8 * math.sin(a))][round(12 + 8 * math.cos(a))] = "#"
    for i in range(6):
        g[18 + i][18 + i] = "#"
        g[19 + i][18 + i] = "#"
    for i in range(8, 17):
        g[12][i] = "#"
        g[i][12] = "#"
    return outline(g)


if __name__ == "__main__":
    make_logo()
    write_xpm("cursor_rotate.xpm", "cursor_rotate_xpm", make_rotate(), (16, 16))
    write_xpm("cursor_pan.xpm", "cursor_pan_xpm", make_pan(), (16, 16))
    write_xpm("cursor_zoom.xpm", "cursor_zoom_xpm", make_zoom(), (12, 12))
