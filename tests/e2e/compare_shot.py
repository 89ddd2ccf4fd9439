#!/usr/bin/env python3
"""compare_shot.py SHOT.ppm IMAGE.ppm -- the window against a saved image.

Both come decoded by ImageMagick. The image carries the colour map's 8-bit levels (6-bit level
times 4); the window shows each 6-bit level L as L*4 + L/16, so 63 is full white. Prints how many
pixels differ and exits 1 if any do.
"""
import sys


def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P6" or fields[3] != b"255":
        sys.exit(f"{path}: not an 8-bit P6 file")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + width * height * 3]


def main():
    sw, sh, shot = read_ppm(sys.argv[1])
    iw, ih, image = read_ppm(sys.argv[2])
    if (sw, sh) != (iw, ih) or (iw, ih) != (640, 480):
        sys.exit(f"sizes differ: window {sw}x{sh}, image {iw}x{ih}")
    shown = bytes(v + v // 64 for v in image)
    differing = sum(1 for i in range(0, len(shot), 3) if shot[i:i + 3] != shown[i:i + 3])
    print(f"pixels differing: {differing} of {iw * ih}")
    sys.exit(1 if differing else 0)


if __name__ == "__main__":
    main()
