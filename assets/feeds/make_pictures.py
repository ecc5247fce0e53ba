#!/usr/bin/env python3
"""Draws the promotion pictures of the bundled sample feeds (512 x 512 PNG, flat colours).

Each picture is a sky, the ground and a simple machine built from rectangles, circles and
thick lines, in the colours of the game it promotes. Run it from anywhere; it rewrites
assets/feeds/pictures/*.png. Needs only the Python standard library.
"""
import math
import os
import struct
import zlib

SIZE = 512
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "pictures")


class Canvas:
    def __init__(self, sky, ground):
        self.px = [list(sky) for _ in range(SIZE * SIZE)]
        self.rect(0, 380, SIZE, SIZE, ground)

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y * SIZE + x] = list(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(SIZE, y1)):
            for x in range(max(0, x0), min(SIZE, x1)):
                self.px[y * SIZE + x] = list(c)

    def circle(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, width, c):
        steps = int(math.hypot(x1 - x0, y1 - y0)) + 1
        for i in range(steps + 1):
            t = i / steps
            self.circle(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), width // 2, c)

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(v for p in self.px[y * SIZE:(y + 1) * SIZE] for v in p)
                       for y in range(SIZE))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


DARK = (40, 40, 48, 255)
GLASS = (170, 220, 240, 255)


def wheels(c, xs, y=380, r=34):
    for x in xs:
        c.circle(x, y, r, DARK)
        c.circle(x, y, r // 3, (150, 150, 150, 255))


def road_paver(c):
    c.rect(60, 300, 400, 360, (250, 190, 30, 255))
    c.rect(300, 200, 400, 300, (250, 190, 30, 255))
    c.rect(315, 215, 385, 270, GLASS)
    c.rect(20, 340, 90, 380, (90, 90, 90, 255))
    wheels(c, [150, 350])


def harbour_crane(c):
    c.rect(200, 120, 240, 380, (40, 110, 200, 255))
    c.line(220, 130, 470, 90, 18, (40, 110, 200, 255))
    c.line(220, 130, 60, 160, 18, (40, 110, 200, 255))
    c.line(430, 96, 430, 260, 4, DARK)
    c.rect(400, 260, 460, 310, (220, 70, 50, 255))
    c.rect(40, 160, 90, 220, (90, 90, 90, 255))


def pipeline(c):
    for i, y in enumerate((330, 270, 210)):
        c.rect(70 + i * 30, y - 25, 420 - i * 30, y + 25, (60, 150, 80, 255))
        c.circle(420 - i * 30, y, 25, (30, 90, 50, 255))
        c.circle(420 - i * 30, y, 12, DARK)


def tunnel_borer(c):
    c.circle(256, 380, 190, (120, 80, 50, 255))
    c.circle(256, 380, 120, DARK)
    c.rect(150, 300, 360, 380, (200, 60, 60, 255))
    c.circle(150, 330, 50, (230, 230, 230, 255))
    for a in range(0, 360, 45):
        c.line(150, 330, 150 + round(48 * math.cos(math.radians(a))), 330 + round(48 * math.sin(math.radians(a))), 6, DARK)


def excavator(c):
    c.rect(120, 260, 330, 340, (240, 150, 20, 255))
    c.rect(250, 190, 330, 260, (240, 150, 20, 255))
    c.rect(262, 202, 318, 245, GLASS)
    c.line(150, 270, 90, 150, 24, (240, 150, 20, 255))
    c.line(90, 150, 40, 260, 20, (240, 150, 20, 255))
    c.rect(20, 250, 80, 290, DARK)
    c.rect(100, 340, 360, 390, DARK)


def quarry_dumper(c):
    c.rect(60, 240, 330, 330, (150, 60, 160, 255))
    c.line(60, 240, 330, 200, 10, (150, 60, 160, 255))
    c.rect(340, 230, 450, 330, (150, 60, 160, 255))
    c.rect(355, 245, 435, 290, GLASS)
    c.circle(200, 215, 40, (150, 130, 110, 255))
    wheels(c, [120, 270, 400])


PICTURES = {
    "road_paver.png": ((150, 200, 250, 255), (110, 110, 110, 255), road_paver),
    "harbour_crane.png": ((250, 190, 140, 255), (60, 90, 140, 255), harbour_crane),
    "pipeline.png": ((200, 230, 250, 255), (150, 110, 70, 255), pipeline),
    "tunnel_borer.png": ((90, 80, 80, 255), (70, 55, 45, 255), tunnel_borer),
    "excavator.png": ((160, 210, 250, 255), (160, 120, 80, 255), excavator),
    "quarry_dumper.png": ((230, 220, 200, 255), (170, 150, 120, 255), quarry_dumper),
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, (sky, ground, draw) in PICTURES.items():
        c = Canvas(sky, ground)
        draw(c)
        c.png(os.path.join(OUT, name))
        print(name)
