#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the program's artwork without any imaging library:

  resources/program/HAND-M.CUR  the hand pointer, a Windows cursor file (32x32, 32-bit bitmap
                                with transparency mask, hotspot on the index fingertip)
  resources/icons/orvanite.png  the application icon (64x64): a page with a wavy underline and a tick
  resources/icons/orvanite-48.png, orvanite-256.png, orvanite.svg
                                the same icon for the hicolor theme: 48 and 256 px, and scalable

Run from anywhere: python3 scripts/make-artwork.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# ---- the hand pointer ------------------------------------------------------------------------

def near_segment(x, y, ax, ay, bx, by, r):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= r * r


def finger(x, y, left, right, top, bottom):
    """A finger: a bar with a round tip."""
    cx, r = (left + right) / 2, (right - left) / 2
    if y < top + r:
        return (x - cx) ** 2 + (y - (top + r)) ** 2 <= r * r
    return left <= x <= right and y <= bottom


def in_hand(x, y):
    x, y = x + 0.5, y + 0.5
    return (finger(x, y, 7, 12.5, 0.5, 18) or finger(x, y, 12, 17, 8, 20) or finger(x, y, 16.5, 21.5, 9.5, 20)
            or finger(x, y, 21, 25.5, 11.5, 20) or (7 <= x <= 25.5 and 15 <= y <= 27)
            or near_segment(x, y, 3.5, 15.5, 9, 23, 2.6) or (9 <= x <= 23.5 and 26 <= y <= 30.5))


def hand_pixels(size=32):
    inside = [[in_hand(x, y) for x in range(size)] for y in range(size)]
    pixels = [[None] * size for _ in range(size)]  # None transparent, 0 black, 1 white
    for y in range(size):
        for x in range(size):
            if not inside[y][x]:
                continue
            edge = any(not (0 <= x + dx < size and 0 <= y + dy < size and inside[y + dy][x + dx])
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            # the gaps between the fingers
            gap = (x == 12 and 9 <= y <= 16) or (x == 17 and 10 <= y <= 16) or (x == 21 and 12 <= y <= 16)
            pixels[y][x] = 0 if edge or gap else 1
    return pixels


def cursor_file(pixels, hot_x, hot_y):
    size = len(pixels)
    colour_rows, mask_rows = [], []
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        row = bytearray()
        mask = bytearray((size + 31) // 32 * 4)
        for x in range(size):
            p = pixels[y][x]
            if p is None:
                row += b'\0\0\0\0'
                mask[x // 8] |= 0x80 >> (x % 8)
            else:
                v = 255 * p
                row += bytes((v, v, v, 255))
        colour_rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image = header + b''.join(colour_rows) + b''.join(mask_rows)
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


# ---- the application icon --------------------------------------------------------------------

# The icon is drawn on a 64-unit grid; other sizes sample the same shapes at their own scale.
ICON_GRID = 64
BLUE, WHITE, RED, GREEN, FOLD, GREY = ((45, 108, 223), (255, 255, 255), (214, 48, 49), (39, 174, 96),
                                       (200, 214, 240), (150, 160, 180))


def icon_rgba(size=64, samples=4):
    blue, white, red, green, fold = BLUE, WHITE, RED, GREEN, FOLD
    scale = ICON_GRID / size

    def colour_at(x, y):
        x, y = x * scale, y * scale
        size = ICON_GRID
        # rounded blue tile
        r = 12
        cx, cy = min(max(x, r), size - r), min(max(y, r), size - r)
        if (x - cx) ** 2 + (y - cy) ** 2 > r * r:
            return None
        # tick in the lower right
        if near_segment(x, y, 36, 44, 43, 52, 3.2) or near_segment(x, y, 43, 52, 56, 33, 3.2):
            return green
        # page with a folded corner
        if 14 <= x <= 44 and 8 <= y <= 56 and not (x - 34 > y - 8 + 0.0 and x > 34 and y < 18):
            if x >= 34 and y <= 18 and (x - 34) + (18 - y) <= 10:
                return fold
            if any(abs(y - line) <= 1.0 and 19 <= x <= 39 for line in (24, 31, 45)):
                return GREY
            # wavy underline of a misspelt word
            if 19 <= x <= 39 and abs(y - (38 + 1.8 * math.sin((x - 19) * 0.9))) <= 1.2:
                return red
            return white
        return blue

    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at(px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    if c is not None:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = samples * samples
            a = acc[3]
            row += bytes((int(acc[0] / a) if a else 0, int(acc[1] / a) if a else 0, int(acc[2] / a) if a else 0,
                          int(255 * a / n)))
        rows.append(bytes(row))
    return rows


def png_file(rows, size):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    raw = b''.join(b'\0' + r for r in rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def icon_svg():
    """The same shapes as icon_rgba, as a scalable picture."""
    def rgb(c):
        return '#%02x%02x%02x' % c
    wave = ' '.join('%.2f,%.2f' % (19 + i * 0.25, 38 + 1.8 * math.sin(i * 0.25 * 0.9)) for i in range(81))
    lines = ''.join('  <rect x="19" y="%d" width="20" height="2" fill="%s"/>\n' % (y - 1, rgb(GREY)) for y in (24, 31, 45))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            '  <rect width="64" height="64" rx="12" ry="12" fill="%s"/>\n'
            '  <path d="M14 8H34L44 18V56H14Z" fill="%s"/>\n'
            '  <path d="M34 8V18H44Z" fill="%s"/>\n'
            '%s'
            '  <polyline points="%s" fill="none" stroke="%s" stroke-width="2.4"/>\n'
            '  <polyline points="36,44 43,52 56,33" fill="none" stroke="%s" stroke-width="6.4" '
            'stroke-linecap="round" stroke-linejoin="round"/>\n'
            '</svg>\n') % (rgb(BLUE), rgb(WHITE), rgb(FOLD), lines, wave, rgb(RED), rgb(GREEN))


def main():
    with open(os.path.join(ROOT, 'resources', 'program', 'HAND-M.CUR'), 'wb') as f:
        f.write(cursor_file(hand_pixels(), 9, 1))
    os.makedirs(os.path.join(ROOT, 'resources', 'icons'), exist_ok=True)
    with open(os.path.join(ROOT, 'resources', 'icons', 'orvanite.png'), 'wb') as f:
        f.write(png_file(icon_rgba(), 64))
    for size in (48, 256):
        with open(os.path.join(ROOT, 'resources', 'icons', 'orvanite-%d.png' % size), 'wb') as f:
            f.write(png_file(icon_rgba(size), size))
    with open(os.path.join(ROOT, 'resources', 'icons', 'orvanite.svg'), 'w', encoding='utf-8') as f:
        f.write(icon_svg())


if __name__ == '__main__':
    main()
