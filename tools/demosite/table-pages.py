#!/usr/bin/env python3
"""The demo restaurant's floor plans, the pictures under the table map's pages: TablePage0.bmp
(the dining room: walls, the bar along the top right, the kitchen door and the entrance) and
TablePage1.bmp (the terrace: its fence, the path from the dining room's door and the planters).
Windows bitmaps of 256 colours, 800 x 540, so that a page fills the map's panel above its
buttons on the demo's 800 x 600 screen.
With --layout it writes the map's layout CDialog.Ini instead: the dining room's tables placed (two-
tops along the left wall, four-tops in the middle of the room, seats at the bar), the terrace and
the other pages empty, so that the table terminal opens on a floor a server can touch.
Usage: table-pages.py FOLDER | table-pages.py --layout FOLDER"""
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


# The dining room's tables: number -> (left, top, width, height), in the panel's pixels (the
# page's picture at its top left). Keys at least 40 high, so that a finger finds each.
DINING_ROOM_TABLES = {
    # two-tops along the left wall
    1: (40, 90, 70, 50),
    2: (40, 190, 70, 50),
    3: (40, 290, 70, 50),
    4: (40, 390, 70, 50),
    # four-tops in the room
    5: (190, 110, 100, 70),
    6: (350, 110, 100, 70),
    7: (190, 260, 100, 70),
    8: (350, 260, 100, 70),
    9: (510, 260, 100, 70),
    # seats at the bar
    21: (570, 70, 50, 45),
    22: (630, 70, 50, 45),
    23: (690, 70, 50, 45),
}


def write_layout(path):
    """The archive that the map stores on Exit: current page, 5 pages of 100 tables, then the 500
    tables in position order, each its window placement (44 bytes: length, flags, show command,
    minimised and maximised place, the rectangle), status, number, caption (a length byte and the
    characters), control id 3000 + position and placed flag. A table not placed keeps the first
    place (0,100-30,120)."""
    out = bytearray(struct.pack("<7i", 0, 5, 100, 100, 100, 100, 100))
    for position in range(500):
        number = position % 100 + 1
        place = DINING_ROOM_TABLES.get(number) if position < 100 else None
        left, top, width, height = place if place else (0, 100, 30, 20)
        caption = b"%3d" % number
        out += struct.pack("<11i", 44, 0, 1, -1, -1, -1, -1, left, top, left + width, top + height)
        out += struct.pack("<ii", 0, number)
        out += bytes([len(caption)]) + caption
        out += struct.pack("<ii", 3000 + position, 1 if place else 0)
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(out)
    os.replace(temporary, path)


def main():
    if sys.argv[1] == "--layout":
        write_layout(os.path.join(sys.argv[2], "CDialog.Ini"))
        return
    folder = sys.argv[1]
    write_bmp(os.path.join(folder, "TablePage0.bmp"), dining_room())
    write_bmp(os.path.join(folder, "TablePage1.bmp"), terrace())


if __name__ == "__main__":
    main()
