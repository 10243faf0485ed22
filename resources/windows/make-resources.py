#!/usr/bin/env python3
"""Makes the Windows build's icon and cursor files from the program's own pictures:

    make-resources.py OUTPUT_DIR

OUTPUT_DIR/varnelio.ico holds the icon's PNG renderings (16 to 256 pixels), OUTPUT_DIR/HAND.cur
the 32 x 32 monochrome hand of HAND.xbm and HAND-mask.xbm with the hot spot they give.
"""

import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.dirname(HERE)
ICON_SIDES = (16, 24, 32, 48, 64, 128, 256)


def icon(path):
    images = []
    for side in ICON_SIDES:
        with open(os.path.join(RESOURCES, "icons", "hicolor", f"{side}x{side}", "apps", "org.example.Varnelio.png"), "rb") as png:
            images.append((side, png.read()))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, data = b"", b""
    for side, png in images:
        entries += struct.pack("<BBBBHHII", side % 256, side % 256, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    with open(path, "wb") as out:
        out.write(header + entries + data)


def xbm(name):
    with open(os.path.join(RESOURCES, name)) as source:
        text = source.read()
    numbers = {key: int(value) for key, value in re.findall(r"#define\s+\w+_(width|height|x_hot|y_hot)\s+(\d+)", text)}
    bits = [int(byte, 16) for byte in re.findall(r"0x([0-9a-fA-F]{2})", text)]
    width, height = numbers["width"], numbers["height"]
    row_bytes = (width + 7) // 8
    pixels = [[(bits[y * row_bytes + x // 8] >> (x % 8)) & 1 for x in range(width)] for y in range(height)]
    return pixels, numbers.get("x_hot", 0), numbers.get("y_hot", 0)


def rows(pixels):
    """A monochrome DIB's rows: bottom first, most significant bit first, padded to 4 bytes."""
    out = b""
    for row in reversed(pixels):
        packed = bytearray((len(row) + 31) // 32 * 4)
        for x, bit in enumerate(row):
            if bit:
                packed[x // 8] |= 0x80 >> (x % 8)
        out += bytes(packed)
    return out


def cursor(path):
    image, x_hot, y_hot = xbm("HAND.xbm")
    mask, _, _ = xbm("HAND-mask.xbm")
    height, width = len(image), len(image[0])
    # Opaque black where both are set, opaque white where only the mask is, see-through elsewhere.
    colour = [[m & (1 - i) for i, m in zip(irow, mrow)] for irow, mrow in zip(image, mask)]
    see_through = [[1 - m for m in mrow] for mrow in mask]
    pixels = rows(colour) + rows(see_through)
    info = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 1, 0, len(pixels), 0, 0, 2, 0)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    body = info + palette + pixels
    header = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", width, height, 2, 0, x_hot, y_hot, len(body), 6 + 16)
    with open(path, "wb") as out:
        out.write(header + body)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    icon(os.path.join(out, "varnelio.ico"))
    cursor(os.path.join(out, "HAND.cur"))


if __name__ == "__main__":
    main()
