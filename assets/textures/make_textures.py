#!/usr/bin/env python3
"""Draws the game's UI pictures as PNG files with nothing but the standard library: a small
anti-aliased polygon rasteriser (scanlines cut into sub-rows, exact coverage across each row)
and a PNG writer. Run it from anywhere; it writes next to itself, and a re-run gives the same
files.

Icons are white on transparent so an Image's colour tints them. The illustrations (the site at
dusk behind the menus, the machines on the mode buttons) carry their own colours.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUB = 4  # sub-rows per pixel row: 4 levels of vertical coverage, exact horizontally


# ---------------------------------------------------------------------------------------------
# Pictures

class Picture:
    """Premultiplied RGBA in floats, rows from the top."""

    def __init__(self, w, h, bleed=(1.0, 1.0, 1.0)):
        self.w, self.h = w, h
        self.px = [0.0] * (w * h * 4)
        self.bleed = bleed  # the colour written under fully transparent pixels (no dark fringes)

    def coverage(self, rings):
        """Per-pixel coverage (dict row -> list) of the rings under the even-odd rule."""
        ys = [y for ring in rings for _, y in ring]
        xs = [x for ring in rings for x, _ in ring]
        y0, y1 = max(0, int(math.floor(min(ys)))), min(self.h, int(math.ceil(max(ys))))
        x0, x1 = max(0, int(math.floor(min(xs)))), min(self.w, int(math.ceil(max(xs))))
        edges = []
        for ring in rings:
            for i in range(len(ring)):
                (ax, ay), (bx, by) = ring[i], ring[(i + 1) % len(ring)]
                if ay != by:
                    edges.append((ax, ay, bx, by))
        rows = {}
        for y in range(y0, y1):
            row = None
            for k in range(SUB):
                sy = y + (k + 0.5) / SUB
                cuts = []
                for ax, ay, bx, by in edges:
                    if (ay <= sy < by) or (by <= sy < ay):
                        cuts.append(ax + (sy - ay) * (bx - ax) / (by - ay))
                if len(cuts) < 2:
                    continue
                cuts.sort()
                if row is None:
                    row = [0.0] * (x1 - x0)
                for a, b in zip(cuts[0::2], cuts[1::2]):
                    a, b = max(a, x0), min(b, x1)
                    if b <= a:
                        continue
                    ia, ib = int(a), min(int(b), x1 - 1)
                    for ix in range(ia, ib + 1):
                        over = min(b, ix + 1) - max(a, ix)
                        if over > 0:
                            row[ix - x0] += over / SUB
            if row is not None:
                rows[y] = (x0, row)
        return rows

    def paint(self, shapes, color, erase=False):
        """Unites the shapes (each a list of rings, even-odd inside one shape) and lays `color`
        over them: an (r, g, b, a) or a function (x, y) -> (r, g, b, a). Erase: cuts them out."""
        total = {}
        for rings in shapes:
            for y, (x0, row) in self.coverage(rings).items():
                have = total.setdefault(y, {})
                for i, c in enumerate(row):
                    if c > 0:
                        x = x0 + i
                        have[x] = max(have.get(x, 0.0), min(1.0, c))
        px = self.px
        for y, cols in total.items():
            for x, c in cols.items():
                i = (y * self.w + x) * 4
                if erase:
                    for j in range(4):
                        px[i + j] *= 1.0 - c
                    continue
                r, g, b, a = color(x + 0.5, y + 0.5) if callable(color) else color
                a *= c
                keep = 1.0 - a
                px[i] = r * a + px[i] * keep
                px[i + 1] = g * a + px[i + 1] * keep
                px[i + 2] = b * a + px[i + 2] * keep
                px[i + 3] = a + px[i + 3] * keep

    def save(self, name):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                i = (y * self.w + x) * 4
                a = self.px[i + 3]
                if a <= 1e-6:
                    rgb = self.bleed
                else:
                    rgb = [self.px[i + j] / a for j in range(3)]
                raw.extend(int(max(0.0, min(1.0, v)) * 255 + 0.5) for v in (*rgb, a))
        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
        with open(os.path.join(HERE, name + ".png"), "wb") as f:
            f.write(png)
        print("drew", name + ".png", "%dx%d" % (self.w, self.h))


# ---------------------------------------------------------------------------------------------
# Shapes: each returns one ring (a list of points, clockwise or not)

def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def arc_points(cx, cy, r, a0, a1, n):
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / n), cy + r * math.sin(a0 + (a1 - a0) * i / n)) for i in range(n + 1)]


def rounded(x0, y0, x1, y1, r, n=10):
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    pts = []
    for cx, cy, a in ((x1 - r, y0 + r, -math.pi / 2), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, math.pi / 2), (x0 + r, y0 + r, math.pi)):
        pts += arc_points(cx, cy, r, a, a + math.pi / 2, n)
    return pts


def circle(cx, cy, r, n=72):
    return arc_points(cx, cy, r, 0, 2 * math.pi, n)[:-1]


def thick(points, w):
    """A polyline of width w as one shape per segment, with round joints."""
    shapes = []
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        dx, dy = bx - ax, by - ay
        l = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / l * w / 2, dx / l * w / 2
        shapes.append([[(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)]])
    for x, y in points:
        shapes.append([circle(x, y, w / 2, 24)])
    return shapes


def moved(ring, dx, dy, s=1.0):
    return [(x * s + dx, y * s + dy) for x, y in ring]


WHITE = (1.0, 1.0, 1.0, 1.0)


def vertical(top, bottom, y0, y1):
    def f(x, y):
        t = max(0.0, min(1.0, (y - y0) / (y1 - y0)))
        return tuple(a + (b - a) * t for a, b in zip(top, bottom))
    return f


# ---------------------------------------------------------------------------------------------
# Icons, 128x128, white

def icon(name, draw):
    p = Picture(128, 128)
    draw(p)
    p.save(name)


def lock(p):
    body = rounded(26, 58, 102, 116, 12)
    shackle = arc_points(64, 56, 30, math.pi, 2 * math.pi, 40) + [(94, 62), (82, 62)] + \
        arc_points(64, 56, 18, 2 * math.pi, math.pi, 40) + [(46, 62), (34, 62)]
    p.paint([[body], [shackle]], WHITE)
    keyhole = [circle(64, 80, 9, 32)]
    slot = [[(59, 82), (69, 82), (72, 104), (56, 104)]]
    p.paint([keyhole, slot], WHITE, erase=True)


def pause(p):
    p.paint([[rounded(30, 22, 56, 106, 7)], [rounded(72, 22, 98, 106, 7)]], WHITE)


def play(p):
    p.paint([[[(38, 20), (106, 64), (38, 108)]]], WHITE)


def next_(p):
    p.paint([[[(22, 24), (70, 64), (22, 104)]], [[(62, 24), (110, 64), (62, 104)]]], WHITE)


def replay(p):
    a0, a1 = -0.30 * math.pi, 1.40 * math.pi
    ring = arc_points(64, 68, 42, a0, a1, 60) + arc_points(64, 68, 26, a1, a0, 60)
    # The arrowhead at the open end, pointing on round the circle.
    mx, my = 64 + 34 * math.cos(a0), 68 + 34 * math.sin(a0)
    dx, dy = math.sin(a0), -math.cos(a0)  # along the circle, away from the ring
    nx, ny = math.cos(a0), math.sin(a0)   # outwards
    head = [(mx + dx * 24, my + dy * 24), (mx + nx * 22 - dx * 2, my + ny * 22 - dy * 2), (mx - nx * 22 - dx * 2, my - ny * 22 - dy * 2)]
    p.paint([[ring], [head]], WHITE)


def home(p):
    roof = [(64, 14), (118, 62), (104, 62), (104, 112), (24, 112), (24, 62), (10, 62)]
    p.paint([[roof]], WHITE)
    p.paint([[rounded(52, 74, 76, 112, 4)]], WHITE, erase=True)


def star(p):
    pts = []
    for i in range(10):
        r = 58 if i % 2 == 0 else 24
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((64 + r * math.cos(a), 68 + r * math.sin(a)))
    p.paint([[pts]], WHITE)


def pedal(p):
    """A foot pedal seen from above: a rounded plate with ribs cut through it."""
    p.paint([[rounded(10, 4, 118, 124, 22)]], WHITE)
    for k in range(6):
        y = 22 + k * 17
        p.paint([[rounded(28, y, 100, y + 7, 3.5)]], WHITE, erase=True)


def joystick_base(p):
    p.paint([[circle(64, 64, 62, 96), circle(64, 64, 55, 96)]], WHITE)
    for a in range(4):
        ang = a * math.pi / 2
        cx, cy = 64 + 44 * math.cos(ang), 64 + 44 * math.sin(ang)
        ux, uy = math.cos(ang), math.sin(ang)
        vx, vy = -uy, ux
        tri = [(cx + ux * 7, cy + uy * 7), (cx - ux * 5 + vx * 8, cy - uy * 5 + vy * 8), (cx - ux * 5 - vx * 8, cy - uy * 5 - vy * 8)]
        p.paint([[tri]], WHITE)


def knob(p):
    def shade(x, y):
        d = math.hypot(x - 54, y - 50) / 70
        v = 1.0 - 0.35 * min(1.0, d)
        return (v, v, v, 1.0)
    p.paint([[circle(64, 64, 60, 96)]], shade)
    p.paint([[circle(64, 64, 60, 96), circle(64, 64, 54, 96)]], (0.55, 0.55, 0.55, 1.0))


# ---------------------------------------------------------------------------------------------
# Machines, side views facing right, drawn on a 512x320 plan

YELLOW = (0.97, 0.73, 0.09, 1.0)
YELLOW_DARK = (0.80, 0.55, 0.04, 1.0)
STEEL = (0.22, 0.23, 0.25, 1.0)
STEEL_LIGHT = (0.42, 0.44, 0.47, 1.0)
GLASS = (0.55, 0.78, 0.92, 1.0)


def machine(p, tool, dx=0.0, dy=0.0, s=1.0, silhouette=None):
    """The excavator with its working tool: "bucket", "jaw", "planner" or "drill". With a
    silhouette colour, every part is drawn in it (the background's far machine)."""
    def c(col):
        return silhouette if silhouette else col

    def ring(points):
        return moved(points, dx, dy, s)

    # Tracks and their rollers.
    p.paint([[ring(rounded(40, 226, 330, 292, 33))]], c(STEEL))
    p.paint([[ring(rounded(52, 236, 318, 282, 23))]], c(STEEL_LIGHT))
    for x in (80, 130, 185, 240, 290):
        p.paint([[ring(circle(x, 259, 17, 36))]], c(STEEL))
        p.paint([[ring(circle(x, 259, 6, 24))]], c(STEEL_LIGHT))
    # Upper structure: counterweight, deck, cab.
    p.paint([[ring(rounded(50, 168, 120, 226, 14))]], c(YELLOW_DARK))
    p.paint([[ring(rounded(70, 160, 305, 228, 10))]], c(YELLOW))
    p.paint([[ring([(190, 162), (190, 92), (250, 92), (286, 140), (286, 162)])]], c(YELLOW))
    if not silhouette:
        p.paint([[ring([(200, 154), (200, 102), (246, 102), (274, 140), (274, 154)])]], GLASS)
        p.paint([[ring(rect(84, 176, 176, 184))], [ring(rect(84, 192, 176, 200))]], YELLOW_DARK)
    # Boom up to the elbow, and the arm down from it.
    boom = [(262, 204), (286, 176), (392, 52), (420, 66), (412, 92), (306, 206)]
    p.paint([[ring(boom)]], c(YELLOW))
    arm = [(396, 60), (424, 56), (470, 196), (448, 206)]
    p.paint([[ring(arm)]], c(YELLOW_DARK))
    p.paint(thick([ring([(300, 190)])[0], ring([(374, 104)])[0]], 9 * s), c(STEEL_LIGHT))
    p.paint([[ring(circle(408, 64, 9, 24))]], c(STEEL))
    tip = (459, 201)
    if tool == "bucket":
        bucket = [(444, 196), (478, 190), (500, 232), (490, 252), (446, 256), (432, 238)]
        p.paint([[ring(bucket)]], c(STEEL))
        for k in range(4):
            x = 450 + k * 11
            p.paint([[ring([(x, 254), (x + 8, 254), (x + 4, 266)])]], c(STEEL_LIGHT))
    elif tool == "jaw":
        upper = [(452, 200), (474, 194), (506, 228), (500, 262), (488, 236)]
        lower = [(446, 204), (462, 212), (470, 252), (452, 284), (440, 248)]
        p.paint([[ring(upper)], [ring(lower)]], c(STEEL))
        p.paint([[ring(circle(*tip, 8, 24))]], c(STEEL_LIGHT))
    elif tool == "planner":
        head = [(440, 198), (482, 198), (482, 244), (440, 244)]
        p.paint([[ring(head)]], c(STEEL))
        for k in range(5):
            y = 204 + k * 8
            p.paint([[ring(rect(482, y, 494, y + 4))]], c(STEEL_LIGHT))
        p.paint([[ring(circle(461, 244, 18, 36))]], c(STEEL_LIGHT))
    elif tool == "drill":
        p.paint([[ring(rounded(444, 196, 476, 248, 6))]], c(STEEL))
        p.paint([[ring([(452, 248), (468, 248), (460, 300)])]], c(STEEL_LIGHT))
        for k in range(3):
            y = 256 + k * 12
            p.paint([[ring(rect(452 + k * 2, y, 468 - k * 2, y + 3))]], c(STEEL))


def machine_icon(name, tool):
    p = Picture(512, 320, bleed=YELLOW[:3])
    machine(p, tool)
    p.save(name)


def app_icon():
    """The game's icon for the desktop: the excavator on a dark rounded square."""
    p = Picture(256, 256, bleed=STEEL[:3])
    p.paint([[rounded(8, 8, 248, 248, 44)]], YELLOW)
    p.paint([[rounded(18, 18, 238, 238, 36)]], STEEL)
    s = 0.44
    machine(p, "bucket", dx=128 - 270 * s, dy=128 - 176 * s, s=s)
    p.save("app_icon")


def pipe_icon(name, count):
    """A stack of pipes seen from their ends and side: `count` pipes."""
    p = Picture(512, 320, bleed=(0.5, 0.5, 0.5))
    gray = (0.62, 0.64, 0.67, 1.0)
    dark = (0.30, 0.31, 0.34, 1.0)
    rows = [(256, 240)] if count == 1 else [(150, 250), (362, 250), (256, 140)]
    for cx, cy in rows:
        length = 300 if count == 1 else 180
        body = rounded(cx - length / 2, cy - 48, cx + length / 2, cy + 48, 6)
        p.paint([[body]], gray)
        p.paint([[rect(cx - length / 2, cy - 48, cx + length / 2, cy - 30)]], (0.78, 0.80, 0.82, 1.0))
        p.paint([[circle(cx + length / 2, cy, 48, 48)]], (0.50, 0.52, 0.55, 1.0))
        p.paint([[circle(cx + length / 2, cy, 34, 48)]], dark)
        p.paint([[rounded(cx - length / 2 + 20, cy - 54, cx - length / 2 + 44, cy + 54, 5)]], YELLOW)
    if count == 1:  # the repair: a wrench across the pipe
        p.paint(thick([(150, 120), (330, 170)], 22), (0.85, 0.86, 0.88, 1.0))
        p.paint([[circle(135, 116, 32, 48)]], (0.85, 0.86, 0.88, 1.0))
        p.paint([[[(118, 86), (150, 104), (140, 124), (108, 108)]]], (0, 0, 0, 0), erase=True)
    p.save(name)


# ---------------------------------------------------------------------------------------------
# Tiles and backgrounds

def hazard():
    """Yellow and black stripes at 45 degrees; tiles seamlessly."""
    p = Picture(64, 64, bleed=(0.1, 0.1, 0.1))
    p.paint([[rect(0, 0, 64, 64)]], (0.12, 0.12, 0.13, 1.0))
    stripes = []
    for k in range(-4, 5):
        o = k * 32
        stripes.append([[(o, 0), (o + 16, 0), (o + 16 + 64, 64), (o + 64, 64)]])
    p.paint(stripes, YELLOW)
    p.save("hazard")


def hills(w, base, height, seed, step=8):
    pts = [(0, base)]
    for x in range(0, w + step, step):
        t = x / w
        y = base - height * (0.55 + 0.25 * math.sin(t * 7.1 + seed) + 0.2 * math.sin(t * 17.3 + seed * 2.3))
        pts.append((x, y))
    pts.append((w, base))
    return pts


def crane(p, x, ground, col):
    """A tower crane: lattice mast, jib and counter-jib, cable and hook."""
    top = ground - 330
    mast = []
    mast += thick([(x, ground), (x, top)], 5)
    mast += thick([(x + 22, ground), (x + 22, top)], 5)
    y = ground
    while y > top + 20:
        mast += thick([(x, y), (x + 22, y - 22)], 2.5)
        mast += thick([(x + 22, y - 22), (x, y - 44)], 2.5)
        y -= 44
    p.paint(mast, col)
    p.paint([[rect(x - 90, top - 8, x + 300, top + 6)]], col)
    p.paint([[[(x - 4, top - 8), (x + 11, top - 60), (x + 26, top - 8)]]], col)
    p.paint(thick([(x + 11, top - 60), (x + 260, top - 6)], 2) + thick([(x + 11, top - 60), (x - 80, top - 6)], 2), col)
    p.paint([[rect(x - 88, top + 6, x - 56, top + 40)]], col)
    p.paint([[rect(x + 198, top + 6, x + 200, top + 150)]], col)
    p.paint([[rounded(x + 190, top + 150, x + 208, top + 166, 3)]], col)


def cone(p, x, ground, h):
    orange = (0.95, 0.42, 0.10, 1.0)
    p.paint([[[(x - h * 0.32, ground), (x - h * 0.1, ground - h), (x + h * 0.1, ground - h), (x + h * 0.32, ground)]]], orange)
    p.paint([[[(x - h * 0.22, ground - h * 0.35), (x - h * 0.16, ground - h * 0.6), (x + h * 0.16, ground - h * 0.6), (x + h * 0.22, ground - h * 0.35)]]], (0.95, 0.95, 0.92, 1.0))
    p.paint([[rect(x - h * 0.42, ground - h * 0.06, x + h * 0.42, ground + 2)]], orange)


def site():
    """The site at dusk, behind the menus: darkish, so panels and buttons stand out."""
    w, h = 960, 540
    p = Picture(w, h, bleed=(0.1, 0.1, 0.1))
    horizon = 360
    p.paint([[rect(0, 0, w, horizon + 40)]], vertical((0.09, 0.10, 0.14, 1.0), (0.93, 0.56, 0.20, 1.0), 0, horizon))
    # The sun just above the hills, with a glow.
    for r, a in ((150, 0.08), (100, 0.12), (62, 0.2)):
        p.paint([[circle(640, horizon - 10, r, 96)]], (1.0, 0.78, 0.40, a))
    p.paint([[circle(640, horizon - 10, 38, 96)]], (1.0, 0.88, 0.60, 1.0))
    p.paint([[hills(w, horizon + 30, 70, 1.3)]], (0.30, 0.22, 0.22, 1.0))
    p.paint([[hills(w, horizon + 50, 45, 4.1, 6)]], (0.19, 0.15, 0.16, 1.0))
    dark = (0.08, 0.08, 0.10, 1.0)
    crane(p, 690, horizon + 60, dark)
    # The ground, a spoil heap and the dig.
    p.paint([[[(0, horizon + 40), (w, horizon + 30), (w, h), (0, h)]]], vertical((0.16, 0.13, 0.12, 1.0), (0.07, 0.07, 0.08, 1.0), horizon + 30, h))
    heap = [(400 + 440 * t, 470 - 90 * math.sin(t * math.pi) ** 1.6) for t in [i / 48 for i in range(49)]]
    p.paint([[heap + [(840, h), (400, h)]]], vertical((0.24, 0.18, 0.15, 1.0), (0.07, 0.07, 0.08, 1.0), 380, h))
    machine(p, "bucket", dx=60, dy=188, s=0.82, silhouette=(0.06, 0.06, 0.07, 1.0))
    for x, s in ((830, 46), (880, 38), (920, 32)):
        cone(p, x, 470, s)
    p.save("bg_site")


def vignette():
    """A soft darkening towards the edges, laid over the 3D view behind the pause and end panels."""
    w, h = 256, 144
    p = Picture(w, h, bleed=(0, 0, 0))
    def f(x, y):
        d = math.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))
        return (0.0, 0.0, 0.0, min(1.0, 0.35 + 0.45 * d * d))
    p.paint([[rect(0, 0, w, h)]], f)
    p.save("vignette")


def native_test_ad(name):
    """The ad network stand-in's native test ad picture: a machine in the test ads' pink frame,
    so it reads as a test ad (its caption says so on screen)."""
    pink = (0.93, 0.18, 0.62, 1.0)
    p = Picture(640, 360, bleed=pink[:3])
    p.paint([[rounded(0, 0, 640, 360, 28)]], pink)
    p.paint([[rounded(14, 14, 626, 346, 18)]], (0.16, 0.12, 0.18, 1.0))
    p.paint([[rounded(14, 232, 626, 346, 18)]], (0.27, 0.20, 0.26, 1.0))
    p.paint([[rect(14, 232, 626, 262)]], (0.27, 0.20, 0.26, 1.0))
    machine(p, "bucket", dx=170, dy=30, s=0.62)
    p.save(name)


if __name__ == "__main__":
    for name, draw in (("lock", lock), ("icon_pause", pause), ("icon_play", play), ("icon_next", next_),
                       ("icon_replay", replay), ("icon_home", home), ("icon_star", star), ("pedal", pedal),
                       ("joystick_base", joystick_base), ("knob", knob)):
        icon(name, draw)
    hazard()
    vignette()
    for name, tool in (("excavator", "bucket"), ("excavator_jaw", "jaw"), ("excavator_planner", "planner"),
                       ("excavator_drill", "drill")):
        machine_icon(name, tool)
    app_icon()
    native_test_ad("test_ad_native_image2")
    native_test_ad("test_ad_native_main")
    pipe_icon("pipe_repair", 1)
    pipe_icon("pipe_new", 3)
    site()
