#!/usr/bin/env python3
"""Writes HAND-M.CUR, the window's hand pointer, from the picture below.

'#' is the outline, '.' the fill, anything else transparent. The hot spot is the tip of the
pointing finger. Run it again after changing the picture; the cursor file is kept in the tree.
"""
import struct
import sys

PICTURE = r"""
     ##
    #..#
    #..#
    #..#
    #..#
    #..###
    #..#..###
    #..#..#..##
 ## #..#..#..#.#
#..##........#..#
#...#...........#
 #..............#
  #.............#
  #............#
   #...........#
   #..........#
    #.........#
    #........#
     #.......#
     #########
"""
HOT_SPOT = (5, 0)
SIZE = 32


def rows():
    lines = PICTURE.strip("\n").split("\n")
    return [line.ljust(SIZE)[:SIZE] for line in lines] + [" " * SIZE] * (SIZE - len(lines))


def cursor_bytes():
    picture = rows()
    colour = bytearray()
    mask = bytearray()
    for line in reversed(picture):  # bitmaps are stored bottom-up
        bits = 0
        for x, ch in enumerate(line):
            if ch == "#":
                colour += bytes((0, 0, 0, 255))
            elif ch == ".":
                colour += bytes((255, 255, 255, 255))
            else:
                colour += bytes((0, 0, 0, 0))
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + bytes(colour) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "HAND-M.CUR"
    with open(out, "wb") as f:
        f.write(cursor_bytes())
