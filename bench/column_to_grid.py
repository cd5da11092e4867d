#!/usr/bin/env python3
# The sprites of a 24-bit column bitmap (16 wide, bottom-up, as cli_bench draws them) laid out as
# a grid ACROSS cells wide, cells in rows: the same sprites for ky-convert --grid.
#
#   bench/column_to_grid.py COLUMN.bmp GRID.bmp ACROSS
import struct
import sys

source, target, across = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, "rb").read()
offset = struct.unpack_from("<I", data, 10)[0]
width, height = struct.unpack_from("<ii", data, 18)
if struct.unpack_from("<H", data, 28)[0] != 24 or width != 16 or height <= 0:
    sys.exit("column_to_grid.py: a bottom-up 24-bit bitmap 16 pixels wide is needed")
stride = 48
starts = [offset + (height - 1 - y) * stride for y in range(height)]  # the top row first
rows = [data[at:at + stride] for at in starts]
cells = height // 16
grid_width, grid_height = 16 * across, 16 * (cells // across)
out = []
for y in range(grid_height - 1, -1, -1):
    cell_row, r = divmod(y, 16)
    out.append(b"".join(rows[(cell_row * across + c) * 16 + r] for c in range(across)))
pixels = b"".join(out)
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
header += struct.pack("<IiiHHIIiiII", 40, grid_width, grid_height, 1, 24, 0, len(pixels), 2835,
                      2835, 0, 0)
open(target, "wb").write(header + pixels)
