#!/usr/bin/env python3
"""The demo restaurant's floor plans, the pictures under the table map's pages: TablePage0.bmp
(the dining room: walls, the bar along the top right, the kitchen door and the entrance) and
TablePage1.bmp (the terrace: its fence, the path from the dining room's door and the planters).
Windows bitmaps of 256 colours, 800 x 540, so that a page fills the map's panel above its
buttons on the demo's 800 x 600 screen.
Usage: table-pages.py FOLDER"""
import os
import struct
import sys

WIDTH, HEIGHT = 800, 540

# The palette: index -> (red, green, blue).
COLOURS = [
    (236, 224, 200),  # 0 dining room floor
    (96, 64, 40),  # 1 walls
    (150, 100, 60),  # 2 bar counter
    (200, 200, 200),  # 3 kitchen door
    (120, 170, 90),  # 4 terrace grass
    (190, 180, 160),  # 5 stone path
    (110, 80, 50),  # 6 fence
    (70, 130, 60),  # 7 planters
    (170, 210, 230),  # 8 windows
]


def rect(pixels, left, top, right, bottom, colour):
    for y in range(max(0, top), min(HEIGHT, bottom)):
        row = pixels[y]
        for x in range(max(0, left), min(WIDTH, right)):
            row[x] = colour


def dining_room():
    p = [bytearray([0] * WIDTH) for _ in range(HEIGHT)]
    rect(p, 0, 0, WIDTH, 10, 1)
    rect(p, 0, HEIGHT - 10, WIDTH, HEIGHT, 1)
    rect(p, 0, 0, 10, HEIGHT, 1)
    rect(p, WIDTH - 10, 0, WIDTH, HEIGHT, 1)
    for left in (120, 320, 520):  # windows in the top wall
        rect(p, left, 0, left + 100, 10, 8)
    rect(p, 360, HEIGHT - 10, 460, HEIGHT, 0)  # the entrance
    rect(p, 560, 10, 790, 60, 2)  # the bar
    rect(p, WIDTH - 10, 200, WIDTH, 280, 3)  # the kitchen door
    return p


def terrace():
    p = [bytearray([4] * WIDTH) for _ in range(HEIGHT)]
    rect(p, 0, 0, WIDTH, 8, 6)
    rect(p, 0, HEIGHT - 8, WIDTH, HEIGHT, 6)
    rect(p, 0, 0, 8, HEIGHT, 6)
    rect(p, WIDTH - 8, 0, WIDTH, HEIGHT, 6)
    rect(p, 360, 0, 440, HEIGHT - 8, 5)  # the path from the dining room's door
    for left in (40, 240, 520, 720):  # planters along the fence
        rect(p, left, 20, left + 40, 50, 7)
    return p


def write_bmp(path, pixels):
    stride = (WIDTH + 3) & ~3
    bits = bytearray()
    for row in reversed(pixels):  # bottom-up
        bits += row + bytes(stride - WIDTH)
    palette = bytearray()
    for i in range(256):
        r, g, b = COLOURS[i] if i < len(COLOURS) else (0, 0, 0)
        palette += bytes((b, g, r, 0))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(header + info + palette + bits)
    os.replace(temporary, path)


def main():
    folder = sys.argv[1]
    write_bmp(os.path.join(folder, "TablePage0.bmp"), dining_room())
    write_bmp(os.path.join(folder, "TablePage1.bmp"), terrace())


if __name__ == "__main__":
    main()
