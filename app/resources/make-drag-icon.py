#!/usr/bin/env python3
"""Writes drag.ico, the list's pointer while an entry is dragged into another place.

'#' is the outline, '.' the fill, anything else transparent. An icon used as a pointer takes
its centre as the hot spot, so the picture is drawn around the centre: a double arrow for
"up or down the list" over three list rows. Run it again after changing the picture; the icon
file is kept in the tree.
"""
import struct
import sys

PICTURE = r"""
               ##
              #..#
             #....#
            #......#
           #........#
          #..........#
         ######..######
              #..#
              #..#
     ################ ####
     #..............# #..#
     ################ ####
              #..#
     ################ ####
     #..............# #..#
     ################ ####
              #..#
     ################ ####
     #..............# #..#
     ################ ####
              #..#
              #..#
         ######..######
          #..........#
           #........#
            #......#
             #....#
              #..#
               ##
"""
SIZE = 32


def rows():
    lines = PICTURE.strip("\n").split("\n")
    top = (SIZE - len(lines)) // 2
    lines = [""] * top + lines
    return [line.ljust(SIZE)[:SIZE] for line in lines] + [" " * SIZE] * (SIZE - len(lines))


def icon_bytes():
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
    directory = struct.pack("<HHH", 0, 1, 1)  # type 1: icon
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else "drag.ico"
    with open(target, "wb") as f:
        f.write(icon_bytes())
