#!/usr/bin/env python3
"""make_examples.py -- writes the bundled example scenes: examples/<scene>/STONE.CFG and a palette.

Each palette is 768 bytes, 256 entries of red, green, blue levels 0-63, drawn as a piecewise-linear
ramp through a few key colours. Index 0 stays black: it is what the program shows outside the
stone. A render shows indices from the smaller to the larger of Neu and Dot, raised by the relief
(about 0-40 steps), so each ramp is laid out over that stretch. Radii stay small enough that
overlapping dots rarely cap the weight at 1, or the stone shows nothing but relief.

STONE.CFG is written in its fixed columns: five lines of 25 characters, each ended by CR LF.
Run from the repository's top folder: python3 tools/make_examples.py
"""
import os

SCENES = {
    # name: (view X Y Z Phi The Zoom, radii RX RY RZ, Neu, Dot, palette name, palette keys)
    "granite": ((0.5, 0.5, 0.5, 0.3, 0.0, 0.4), (0.06, 0.06, 0.06), 140, 30, "GRANITE.PAL",
                [(0, (0, 0, 0)), (1, (4, 4, 5)), (30, (8, 8, 9)), (70, (22, 20, 21)),
                 (140, (44, 38, 37)), (180, (54, 48, 46)), (255, (63, 61, 59))]),
    # Thin sheets across x, cut by a nearly flat slice: gently dipping rust bands in tan sand.
    "sandstone": ((0.5, 0.5, 0.5, 0.2, 1.2, 0.55), (0.004, 0.3, 0.3), 130, 78, "SAND.PAL",
                  [(0, (0, 0, 0)), (1, (18, 9, 4)), (75, (40, 21, 11)), (110, (48, 30, 16)),
                   (130, (53, 38, 22)), (150, (58, 45, 28)), (175, (61, 52, 36)),
                   (255, (63, 60, 50))]),
    # Thin sheets across y, cut obliquely: soft grey-blue veins in a near-white matrix.
    "marble": ((0.5, 0.5, 0.5, 0.87, 1.0, 0.55), (0.16, 0.005, 0.1), 205, 150, "MARBLE.PAL",
               [(0, (0, 0, 0)), (1, (8, 9, 12)), (100, (30, 32, 38)), (150, (39, 42, 48)),
                (190, (50, 51, 54)), (205, (56, 56, 56)), (235, (62, 62, 61)),
                (255, (63, 63, 63))]),
    # Small, slightly flattened dots: pale green clouds in a deep green stone.
    "jade": ((0.5, 0.5, 0.5, 0.5, 0.3, 0.5), (0.06, 0.04, 0.05), 85, 145, "JADE.PAL",
             [(0, (0, 0, 0)), (1, (1, 8, 4)), (85, (4, 27, 14)), (125, (10, 37, 20)),
              (145, (16, 42, 25)), (185, (28, 50, 34)), (255, (48, 61, 50))]),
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
