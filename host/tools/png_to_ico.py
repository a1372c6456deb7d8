#!/usr/bin/env python3
"""Build-time tool: wraps a PNG image of at most 256x256 pixels into a Windows .ico file.

Windows (since Vista) reads PNG-compressed icon images, so no re-encoding is needed.

    png_to_ico.py <image.png> <output.ico>
"""
import struct
import sys


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: png_to_ico.py <image.png> <output.ico>", file=sys.stderr)
        return 2
    png = open(sys.argv[1], "rb").read()
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        print(f"png_to_ico: {sys.argv[1]} is not a PNG image", file=sys.stderr)
        return 1
    width, height = struct.unpack(">II", png[16:24])
    if not (0 < width <= 256 and 0 < height <= 256):
        print(f"png_to_ico: {width}x{height} is larger than an icon (256x256)", file=sys.stderr)
        return 1
    header = struct.pack("<HHH", 0, 1, 1)  # reserved, type 1 (icon), one image
    # Width and height 256 are written as 0; 32 bits per pixel; data right after this entry.
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
    with open(sys.argv[2], "wb") as out:
        out.write(header + entry + png)
    return 0


if __name__ == "__main__":
    sys.exit(main())
