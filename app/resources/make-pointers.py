#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the two pointer pictures that ship beside the program, from the drawings below.

HAND-M.CUR is the window's hand pointer over its buttons; its hot spot is the tip of the
pointing finger. drag.ico is the list's pointer while an entry is dragged into another place:
an icon used as a pointer takes its centre as the hot spot, so it is drawn around the centre, a
double arrow for "up or down the list" over three list rows.

In the drawings '#' is the outline, '.' the fill, anything else transparent. Run this again
after changing a drawing; both files are kept in the tree. With a folder argument the files are
written there, otherwise beside this script.
"""
import os
import struct
import sys

SIZE = 32

HAND = r"""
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
HAND_HOT_SPOT = (5, 0)

DRAG = r"""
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


def rows(drawing, centred):
    lines = drawing.strip("\n").split("\n")
    if centred:
        lines = [""] * ((SIZE - len(lines)) // 2) + lines
    return [line.ljust(SIZE)[:SIZE] for line in lines] + [" " * SIZE] * (SIZE - len(lines))


def image_bytes(picture):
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
    return header + bytes(colour) + bytes(mask)


def cursor_bytes():
    image = image_bytes(rows(HAND, centred=False))
    directory = struct.pack("<HHH", 0, 2, 1)  # type 2: cursor, with its hot spot
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HAND_HOT_SPOT[0], HAND_HOT_SPOT[1], len(image), 6 + 16)
    return directory + entry + image


def icon_bytes():
    image = image_bytes(rows(DRAG, centred=True))
    directory = struct.pack("<HHH", 0, 1, 1)  # type 1: icon
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(folder, "HAND-M.CUR"), "wb") as f:
        f.write(cursor_bytes())
    with open(os.path.join(folder, "drag.ico"), "wb") as f:
        f.write(icon_bytes())
