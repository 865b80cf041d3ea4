#!/usr/bin/python3
"""Writes the program's own cursors (the cursor resources the table loads by
number) as .cur files into program/cursors/, named by resource number: 288
the normal arrow, 291 the hand. Each is a 32 x 32 image of 32-bit pixels with
its transparency mask, drawn from the pixel art below ('X' black, 'o' white,
anything else transparent). Run from anywhere."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "program", "cursors")
SIDE = 32

ARROW = """
X
XX
XoX
XooX
XoooX
XooooX
XoooooX
XooooooX
XoooooooX
XooooooooX
XoooooXXXXX
XooXooX
XoX XooX
XX  XooX
X    XooX
     XooX
      XX
"""

HAND = """
     XX
    XooX
    XooX
    XooX
    XooX
    XooXXX
    XooXooXXX
    XooXooXooXX
 XX XooXooXooXoX
XooXXooooooooXoX
XoooXoooooooooooX
 XooXoooooooooooX
  XoXoooooooooooX
  XooooooooooooX
   XoooooooooooX
   XooooooooooX
    XooooooooX
    XooooooooX
    XXXXXXXXXX
"""

COLOURS = {"X": (0, 0, 0, 255), "o": (255, 255, 255, 255)}


def cursor(art, hot_x, hot_y):
    rows = art.strip("\n").split("\n")
    pixels = [[COLOURS.get(row[x], (0, 0, 0, 0)) if y < len(rows) and x < len(row) else (0, 0, 0, 0)
               for x in range(SIDE)] for y, row in enumerate(rows + [""] * (SIDE - len(rows)))]
    colour = b"".join(bytes([b, g, r, a]) for row in reversed(pixels) for r, g, b, a in row)  # bottom-up
    mask = b""
    for row in reversed(pixels):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    info = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = info + colour + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIDE, SIDE, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


def main():
    os.makedirs(OUT, exist_ok=True)
    for number, art, hot in ((288, ARROW, (0, 0)), (291, HAND, (5, 0))):
        with open(os.path.join(OUT, "%d.cur" % number), "wb") as f:
            f.write(cursor(art, *hot))


if __name__ == "__main__":
    main()
