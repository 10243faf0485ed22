#!/usr/bin/env python3
"""Draws the program's pictures: the 100 x 89 16-colour logo on white (logo.bmp) and the 32 x 32
monochrome pointing hand cursor (HAND.xbm and HAND-mask.xbm, hot spot at the fingertip). Run it
from this folder; it needs nothing but Python. The icon is a drawing of its own, in icons/.
"""

import struct

# The 16 colours of the classic palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)


class Canvas:
    def __init__(self, width, height, fill):
        self.width, self.height = width, height
        self.pixels = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.put(x, y0, colour)
            self.put(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.put(x0, y, colour)
            self.put(x1, y, colour)

    def disc(self, cx, cy, radius, colour):
        for y in range(self.height):
            for x in range(self.width):
                if (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius:
                    self.put(x, y, colour)


def packed_4bit_rows(canvas):
    """Rows bottom first, two pixels a byte, each row padded to 4 bytes."""
    rows = []
    for y in reversed(range(canvas.height)):
        row = bytearray()
        line = canvas.pixels[y] + [0]
        for x in range(0, canvas.width, 2):
            row.append((line[x] << 4) | (line[x + 1] if x + 1 < canvas.width else 0))
        while len(row) % 4:
            row.append(0)
        rows.append(bytes(row))
    return b"".join(rows)


def palette_bytes():
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)


def write_bmp(path, canvas):
    pixels = packed_4bit_rows(canvas)
    info = struct.pack("<IiiHHIIiiII", 40, canvas.width, canvas.height, 1, 4, 0, len(pixels), 3780, 3780, 16, 0)
    offset = 14 + len(info) + 64
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(path, "wb") as f:
        f.write(header + info + palette_bytes() + pixels)


# A 5 x 7 face for the logo's word, each glyph as rows of bits.
GLYPHS = {
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "a": ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    "l": ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    "o": ["00000", "00000", "01110", "10001", "10001", "10001", "01110"],
}


def draw_text(canvas, x, y, text, colour, scale):
    for ch in text:
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    canvas.rect(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                y + row * scale + scale - 1, colour)
        x += 6 * scale


def draw_logo():
    c = Canvas(100, 89, WHITE)
    # A small photograph: sky, sun, two hills, a lake, in a dark frame.
    c.rect(14, 4, 85, 66, NAVY)
    c.rect(16, 6, 83, 64, AQUA)
    c.rect(16, 6, 83, 20, TEAL)
    c.rect(16, 21, 83, 30, AQUA)
    c.disc(66, 22, 7, YELLOW)
    for x in range(16, 84):
        left = 52 - int(22 * max(0.0, 1 - abs(x - 34) / 26.0))
        right = 56 - int(18 * max(0.0, 1 - abs(x - 64) / 22.0))
        for y in range(min(left, right), 65):
            c.put(x, y, GREEN if y >= left else OLIVE)
    c.rect(16, 56, 83, 64, BLUE)
    for x in range(20, 80, 9):
        c.rect(x, 59, x + 4, 59, AQUA)
    # The name underneath.
    draw_text(c, 3, 73, "Varnelio", NAVY, 2)
    return c


HAND = [
    "     ###                        ",
    "    #...#                       ",
    "    #...#                       ",
    "    #...#                       ",
    "    #...#                       ",
    "    #...#                       ",
    "    #...####                    ",
    "    #...#...###                 ",
    "    #...#...#..###              ",
    "    #...#...#..#..#             ",
    " ## #...#...#..#..#             ",
    "#..##...#...#..#..#             ",
    "#...#...........#.#             ",
    " #..#.............#             ",
    " #................#             ",
    "  #...............#             ",
    "  #...............#             ",
    "   #.............#              ",
    "   #.............#              ",
    "    #...........#               ",
    "    #...........#               ",
    "    #############               ",
] + [" " * 32] * 10
HOT_SPOT = (5, 0)


def write_xbm(path, name, rows, hot_spot=None):
    lines = [f"#define {name}_width 32", f"#define {name}_height 32"]
    if hot_spot:
        lines += [f"#define {name}_x_hot {hot_spot[0]}", f"#define {name}_y_hot {hot_spot[1]}"]
    data = []
    for row in rows:
        for start in range(0, 32, 8):
            byte = 0
            for bit, ch in enumerate(row[start:start + 8]):
                if ch:
                    byte |= 1 << bit
            data.append(f"0x{byte:02x}")
    lines.append(f"static unsigned char {name}_bits[] = {{")
    for i in range(0, len(data), 12):
        lines.append("   " + ", ".join(data[i:i + 12]) + ("," if i + 12 < len(data) else " };"))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    write_bmp("logo.bmp", draw_logo())
    for row in HAND:
        assert len(row) == 32, row
    write_xbm("HAND.xbm", "HAND", [[c == "#" for c in row] for row in HAND], HOT_SPOT)
    write_xbm("HAND-mask.xbm", "HAND_mask", [[c != " " for c in row] for row in HAND])


if __name__ == "__main__":
    main()
