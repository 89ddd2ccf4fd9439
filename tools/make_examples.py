#!/usr/bin/env python3
"""make_examples.py -- writes the bundled example scenes: examples/<scene>/STONE.CFG and a palette.

Each palette is 768 bytes, 256 entries of red, green, blue levels 0-63, drawn as a piecewise-linear
ramp through a few key colours. Index 0 stays black: it is what the program shows outside the
stone. A render shows indices from the smaller to the larger of Neu and Dot, raised by the relief
(about 0-40 steps), so each ramp is laid out over that stretch.

STONE.CFG is written in its fixed columns: five lines of 25 characters, each ended by CR LF.
Run from the repository's top folder: python3 tools/make_examples.py
"""
import os

SCENES = {
    # name: (view X Y Z Phi The Zoom, radii RX RY RZ, Neu, Dot, palette name, palette keys)
    "granite": ((0.5, 0.5, 0.5, 0.3, 0.0, 0.4), (0.06, 0.06, 0.06), 140, 30, "GRANITE.PAL",
                [(0, (0, 0, 0)), (1, (4, 4, 5)), (30, (8, 8, 9)), (70, (22, 20, 21)),
                 (140, (44, 38, 37)), (180, (54, 48, 46)), (255, (63, 61, 59))]),
    "sandstone": ((0.5, 0.5, 0.5, 0.0, 0.0, 0.5), (0.45, 0.45, 0.025), 110, 160, "SAND.PAL",
                  [(0, (0, 0, 0)), (1, (20, 12, 6)), (110, (44, 30, 17)), (160, (56, 42, 25)),
                   (210, (62, 52, 34)), (255, (63, 60, 48))]),
    "marble": ((0.5, 0.5, 0.5, 0.8, 0.4, 0.35), (0.5, 0.03, 0.5), 200, 70, "MARBLE.PAL",
               [(0, (0, 0, 0)), (1, (10, 11, 14)), (70, (18, 20, 25)), (130, (40, 42, 46)),
                (200, (58, 58, 57)), (255, (63, 63, 62))]),
    "jade": ((0.5, 0.5, 0.5, 0.5, 0.2, 0.45), (0.12, 0.09, 0.1), 90, 170, "JADE.PAL",
             [(0, (0, 0, 0)), (1, (1, 8, 4)), (90, (6, 26, 14)), (170, (22, 48, 30)),
              (220, (42, 60, 46)), (255, (56, 63, 58))]),
}


def ramp(keys):
    levels = []
    for i in range(256):
        for (a, ca), (b, cb) in zip(keys, keys[1:]):
            if a <= i <= b:
                t = 0 if b == a else (i - a) / (b - a)
                levels.append(tuple(round(x + (y - x) * t) for x, y in zip(ca, cb)))
                break
    return bytes(c for rgb in levels for c in rgb)


def real(v):
    return f"{v:07.3f}"


def config(view, radii, neu, dot, palette):
    def line(a, b, c):
        return f"{a:<8}{b:<8}{c:<9}\r\n"

    x, y, z, phi, the, zoom = view
    return (line(real(x), real(y), real(z)) + line(real(phi), real(the), real(zoom)) +
            f"{palette:<25}\r\n" + line(*(real(r) for r in radii)) +
            line(f"{neu:03d}", f"{dot:03d}", "000")).encode("ascii")


def main():
    for name, (view, radii, neu, dot, palette, keys) in SCENES.items():
        folder = os.path.join("examples", name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "STONE.CFG"), "wb") as f:
            f.write(config(view, radii, neu, dot, palette))
        with open(os.path.join(folder, palette), "wb") as f:
            f.write(ramp(keys))


if __name__ == "__main__":
    main()
