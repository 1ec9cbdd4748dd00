#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the pointer shown while a document-list entry is dragged: a page with an up/down arrow.

Writes a 32x32, 32-bit Windows icon (.ico with one BMP image and its AND mask), standard library only.
Usage: make_drag_icon.py [output]   (default: resources/program/drag.ico beside this script's repo)
"""
import os
import struct
import sys

SIZE = 32
TRANSPARENT, BLACK, WHITE, BLUE = None, (0, 0, 0), (255, 255, 255), (40, 90, 200)


def draw():
    px = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # The page: white with a black border and a folded corner, on the left half.
    rect(2, 6, 16, 27, BLACK)
    rect(3, 7, 15, 26, WHITE)
    for i in range(4):  # fold
        rect(13 + i, 7, 15, 7 + i, BLACK if i == 0 else TRANSPARENT)
    for y in range(11, 25, 3):  # text lines
        rect(5, y, 13, y, BLUE)

    # The up/down arrow on the right: shaft and two heads, black outline around white.
    cx = 24
    def arrow(colour, grow):
        rect(cx - 1 - grow, 8, cx + 1 + grow, 23, colour)
        for i in range(6):
            rect(cx - i - grow, 2 + i - grow, cx + i + grow, 2 + i, colour)            # head up
            rect(cx - i - grow, 29 - i, cx + i + grow, 29 - i + grow, colour)          # head down
    arrow(BLACK, 1)
    arrow(WHITE, 0)
    return px


def ico_bytes(px):
    xor = bytearray()
    for y in range(SIZE - 1, -1, -1):  # BMP rows run bottom-up
        for x in range(SIZE):
            c = px[y][x]
            xor += bytes((0, 0, 0, 0)) if c is None else bytes((c[2], c[1], c[0], 255))
    mask = bytearray()
    for y in range(SIZE - 1, -1, -1):  # 1 = transparent; rows padded to 4 bytes
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if px[y][x] is None else 0)
        mask += struct.pack('>I', bits)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'resources', 'program', 'drag.ico')
    with open(out, 'wb') as f:
        f.write(ico_bytes(draw()))
    print(out)


if __name__ == '__main__':
    main()
