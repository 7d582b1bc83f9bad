#!/usr/bin/env python3
"""Finds a picture inside a larger one, pixel for pixel.

    find_picture.py SCREEN.ppm PICTURE.ppm

Prints "X Y", the top-left corner of the first place (top to bottom, then
left to right) where every pixel of PICTURE equals SCREEN's, and exits 0;
exits 1 when there is none. Both files are binary PPM (P6) with 8-bit
channels, as ImageMagick writes them. Each screen row is searched for the
picture's first row as bytes, and only those places are compared whole, so
a full screen takes a fraction of a second.
"""

import sys


def read_ppm(path):
    """Answers (width, height, rows of RGB bytes)."""
    with open(path, "rb") as file:
        data = file.read()
    fields = []
    position = 0
    while len(fields) < 4:  # magic, width, height, maxval; '#' starts a comment
        while data[position : position + 1].isspace():
            position += 1
        if data[position : position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        start = position
        while not data[position : position + 1].isspace():
            position += 1
        fields.append(data[start:position])
    position += 1  # the one whitespace byte before the pixels
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        sys.exit(f"find_picture.py: {path} is no 8-bit binary PPM")
    row = 3 * width
    pixels = data[position : position + row * height]
    if len(pixels) != row * height:
        sys.exit(f"find_picture.py: {path} is cut short")
    return width, height, [pixels[y * row : (y + 1) * row] for y in range(height)]


def find(screen, picture):
    _, screen_height, screen_rows = screen
    width, height, rows = picture
    for top in range(screen_height - height + 1):
        line = screen_rows[top]
        start = line.find(rows[0])
        while start != -1:
            if start % 3 == 0 and all(
                screen_rows[top + y][start : start + 3 * width] == rows[y] for y in range(1, height)
            ):
                return start // 3, top
            start = line.find(rows[0], start + 1)
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: find_picture.py SCREEN.ppm PICTURE.ppm")
    found = find(read_ppm(sys.argv[1]), read_ppm(sys.argv[2]))
    if found is None:
        return 1
    print(*found)
    return 0


if __name__ == "__main__":
    sys.exit(main())
