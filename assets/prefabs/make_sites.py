#!/usr/bin/python3
"""Lays out the scenery of the career's four sites as prefabs: career_pit (levels 1-5),
career_woodland (6-10), career_road (11-15) and career_yard (16-20). Each is placed at the world's origin inside its
levels' roots, so the positions here are the site's own: the props keep clear of the ground the
levels are played on (the boxes in WORK below, with a margin), so that they never stand between
the start camera and the level's targets. Scenery only: no colliders, nothing a task looks for.
A re-run gives the same files (a fixed seed each)."""
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))

# Where each site's levels are played (x0, x1, z0, z1 in metres), and a margin kept clear round it.
WORK = {
    "pit": (-14, 34, -6, 36),
    "woodland": (94, 146, -10, 40),
    "road": (-25, 18, 108, 160),
    "yard": (104, 148, 126, 154),
}
MARGIN = 9.0


def shape(name, mesh, pos, scale, color, rot=None):
    o = {"name": name, "position": [round(v, 2) for v in pos], "scale": [round(v, 2) for v in scale]}
    if rot:
        o["rotation"] = [round(v, 1) for v in rot]
    o["components"] = [{"type": "MeshRenderer", "mesh": mesh, "color": [round(c, 3) for c in color]}]
    return o


def group(name, pos, children, rot=None):
    o = {"name": name, "position": [round(v, 2) for v in pos]}
    if rot:
        o["rotation"] = [round(v, 1) for v in rot]
    o["children"] = children
    return o


def clear_of_work(site, x, z, radius=0.0):
    x0, x1, z0, z1 = WORK[site]
    m = MARGIN + radius
    return x < x0 - m or x > x1 + m or z < z0 - m or z > z1 + m


def scatter(site, rng, count, r_min, r_max, radius=0.0):
    """Points round the site's work area, none on it."""
    x0, x1, z0, z1 = WORK[site]
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    out = []
    while len(out) < count:
        a = rng.uniform(0, 2 * math.pi)
        r = rng.uniform(r_min, r_max)
        x, z = cx + r * math.cos(a), cz + r * math.sin(a)
        if clear_of_work(site, x, z, radius) and all(math.hypot(x - px, z - pz) > 2 * radius + 1 for px, pz in out):
            out.append((x, z))
    return out


def shade(rng, color, spread=0.06):
    return [min(1.0, max(0.0, c * (1 + rng.uniform(-spread, spread)))) for c in color]


def hills(site, rng, color, count=9):
    """Broad rises far off in the haze: the land is not a table top."""
    out = []
    for i, (x, z) in enumerate(scatter(site, rng, count, 320, 430, 60)):
        w = rng.uniform(110, 170)
        out.append(shape(f"Rise{i}", "sphere", (x, -rng.uniform(6, 10), z), (w, rng.uniform(40, 60), w * rng.uniform(0.7, 1.2)),
                         shade(rng, color, 0.04), (0, rng.uniform(0, 180), 0)))
    return out


def swells(site, seed, color, count=10, avoid=lambda x, z, r: False):
    """Gentle rises of the ground round the work area, a metre or so high: never on the ground the
    levels are played on, nor on a road (`avoid`). A generator of its own, so the rest of the
    site's layout stays as it was."""
    rng = random.Random(seed)
    out = []
    for i, (x, z) in enumerate(p for p in scatter(site, rng, count * 3, 55, 150, 18) if not avoid(p[0], p[1], 22)):
        if len(out) == count:
            break
        w = rng.uniform(26, 44)
        h = rng.uniform(3, 6)
        out.append(shape(f"Swell{i}", "sphere", (x, -0.3 * h, z), (w, h, w * rng.uniform(0.7, 1.2)), shade(rng, color, 0.03),
                         (0, rng.uniform(0, 180), 0)))
    return out


def tree(name, pos, rng, height):
    trunk = (0.36, 0.24, 0.13)
    crown = shade(rng, rng.choice([(0.12, 0.36, 0.14), (0.16, 0.42, 0.16), (0.1, 0.3, 0.12)]), 0.08)
    kids = [shape("Trunk", "cylinder", (0, height * 0.25, 0), (0.35, height * 0.5, 0.35), trunk)]
    if rng.random() < 0.7:  # a fir
        kids.append(shape("Crown", "cone", (0, height * 0.62, 0), (height * 0.4, height * 0.75, height * 0.4), crown))
    else:  # a broadleaf
        kids.append(shape("Crown", "sphere", (0, height * 0.7, 0), (height * 0.55, height * 0.5, height * 0.55), crown))
    return group(name, (pos[0], 0, pos[1]), kids)


def fence(site, name, x0, z0, x1, z1, color, post=(0.9, 0.9, 0.88)):
    length = math.hypot(x1 - x0, z1 - z0)
    yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
    kids = []
    n = int(length // 3)
    for i in range(n + 1):
        t = i / n
        kids.append(shape(f"Post{i}", "cylinder", (x0 + (x1 - x0) * t, 0.6, z0 + (z1 - z0) * t), (0.1, 1.2, 0.1), post))
    mid = ((x0 + x1) / 2, (z0 + z1) / 2)
    kids.append(shape("Rail", "box", (mid[0], 1.0, mid[1]), (0.06, 0.22, length), color, (0, yaw, 0)))
    kids.append(shape("LowRail", "box", (mid[0], 0.5, mid[1]), (0.06, 0.22, length), color, (0, yaw, 0)))
    return group(name, (0, 0, 0), kids)


def cabin(name, x, z, yaw, wall, roof):
    return group(name, (x, 0, z), [
        shape("Walls", "box", (0, 1.3, 0), (6, 2.6, 2.5), wall),
        shape("Roof", "box", (0, 2.7, 0), (6.3, 0.2, 2.8), roof),
        shape("Window", "box", (1.2, 1.5, -1.27), (1.4, 0.8, 0.04), (0.35, 0.5, 0.62)),
        shape("Door", "box", (-1.8, 1.0, -1.27), (0.9, 2.0, 0.04), (0.3, 0.3, 0.32)),
    ], (0, yaw, 0))


def site_pit():
    rng = random.Random(1)
    earth = (0.47, 0.35, 0.22)
    kids = hills("pit", rng, (0.5, 0.39, 0.26))
    for i, (x, z) in enumerate(scatter("pit", rng, 9, 30, 55, 5)):
        w = rng.uniform(6, 11)
        kids.append(shape(f"SpoilHeap{i}", "cone", (x, rng.uniform(1.2, 1.8), z), (w, rng.uniform(2.5, 3.6), w * rng.uniform(0.8, 1.2)),
                          shade(rng, earth), (0, rng.uniform(0, 90), 0)))
    for i, (x, z) in enumerate(scatter("pit", rng, 12, 28, 50, 1)):
        s = rng.uniform(0.6, 1.4)
        kids.append(shape(f"Boulder{i}", "sphere", (x, s * 0.3, z), (s, s * 0.7, s * 1.2), shade(rng, (0.5, 0.48, 0.45), 0.1)))
    kids.append(cabin("SiteCabin", -30, -18, 20, (0.92, 0.92, 0.88), (0.2, 0.35, 0.6)))
    kids.append(cabin("ToolStore", -30, -24, 20, (0.85, 0.55, 0.2), (0.3, 0.3, 0.3)))
    kids.append(fence("pit", "Fence", -26, -18, 46, -18, (0.95, 0.45, 0.1)))
    kids.append(fence("pit", "FenceEast", 46, -18, 46, 50, (0.95, 0.45, 0.1)))
    # A bank of terraced earth along the far side: the pit's edge.
    for i in range(4):
        kids.append(shape(f"Bank{i}", "box", (10, 0.25 + i * 0.25, 52 + i * 3.5), (80 - i * 6, 0.5 + i * 0.5, 4), shade(rng, earth, 0.03)))
    kids += swells("pit", 11, (0.49, 0.37, 0.24))
    return {"name": "SitePit", "children": kids}


def site_woodland():
    rng = random.Random(2)
    kids = hills("woodland", rng, (0.3, 0.44, 0.2))
    for i, (x, z) in enumerate(scatter("woodland", rng, 46, 34, 85, 1.6)):
        kids.append(tree(f"Tree{i}", (x, z), rng, rng.uniform(5, 9)))
    for i, (x, z) in enumerate(scatter("woodland", rng, 10, 28, 45, 0.6)):
        kids.append(shape(f"Stump{i}", "cylinder", (x, 0.25, z), (0.6, 0.5, 0.6), (0.45, 0.32, 0.18)))
    for i, (x, z) in enumerate(scatter("woodland", rng, 14, 26, 60, 1)):
        s = rng.uniform(1.2, 2.2)
        kids.append(shape(f"Bush{i}", "sphere", (x, s * 0.35, z), (s, s * 0.8, s), shade(rng, (0.2, 0.42, 0.15), 0.1)))
    logs = []
    for i in range(6):
        row, col = divmod(i, 3)
        logs.append(shape(f"Log{i}", "cylinder", (col * 0.7 - 0.7 + row * 0.35, 0.3 + row * 0.6, 0), (0.6, 5, 0.6), (0.5, 0.36, 0.2), (90, 0, 0)))
    kids.append(group("LogPile", (84, 0, 0), logs, (0, 15, 0)))
    kids += swells("woodland", 12, (0.3, 0.45, 0.2))
    return {"name": "SiteWoodland", "children": kids}


def site_road():
    rng = random.Random(3)
    asphalt, line = (0.2, 0.2, 0.22), (0.92, 0.92, 0.88)
    kids = hills("road", rng, (0.46, 0.46, 0.36))
    # The road this strip belongs to, running on either side of the part being planed, with its
    # lines, kerbs and a lay-by.
    z_road = 172
    kids.append(shape("Road", "box", (-4, 0.01, z_road), (300, 0.02, 10), asphalt))
    kids.append(shape("KerbNorth", "box", (-4, 0.08, z_road + 5.2), (300, 0.16, 0.4), (0.7, 0.7, 0.68)))
    kids.append(shape("KerbSouth", "box", (-4, 0.08, z_road - 5.2), (300, 0.16, 0.4), (0.7, 0.7, 0.68)))
    for i in range(30):
        kids.append(shape(f"Dash{i}", "box", (-150 + i * 10, 0.025, z_road), (4, 0.01, 0.18), line))
    x_side = 36
    kids.append(shape("SideRoad", "box", (x_side, 0.01, 134), (8, 0.02, 70), asphalt))
    for i in range(7):
        kids.append(shape(f"SideDash{i}", "box", (x_side, 0.025, 104 + i * 10), (0.18, 0.01, 4), line))
    for i in range(14):
        kids.append(group(f"Cone{i}", (x_side - 5, 0, 102 + i * 5), [
            shape("Body", "cone", (0, 0.4, 0), (0.45, 0.8, 0.45), (1.0, 0.42, 0.05)),
            shape("Band", "cylinder", (0, 0.45, 0), (0.3, 0.1, 0.3), line),
            shape("Foot", "box", (0, 0.03, 0), (0.55, 0.06, 0.55), (0.15, 0.15, 0.15))]))
    for i in range(3):
        kids.append(group(f"Barrier{i}", (-40, 0, 120 + i * 14), [
            shape("Board", "box", (0, 0.9, 0), (0.1, 0.4, 3), (0.95, 0.95, 0.92)),
            shape("Stripe", "box", (-0.06, 0.9, 0), (0.02, 0.2, 3), (0.9, 0.15, 0.1)),
            shape("LegA", "box", (0, 0.45, -1.3), (0.1, 0.9, 0.1), (0.5, 0.5, 0.5)),
            shape("LegB", "box", (0, 0.45, 1.3), (0.1, 0.9, 0.1), (0.5, 0.5, 0.5))]))
    kids.append(group("Sign", (31, 0, 98), [
        shape("Pole", "cylinder", (0, 1.2, 0), (0.1, 2.4, 0.1), (0.6, 0.6, 0.6)),
        shape("Face", "box", (0, 2.5, 0), (1.0, 1.0, 0.05), (0.95, 0.75, 0.1), (0, 0, 45))]))
    for i, (x, z) in enumerate(scatter("road", rng, 6, 32, 45, 3)):
        w = rng.uniform(3, 5)
        kids.append(shape(f"GravelHeap{i}", "cone", (x, 0.7, z), (w, 1.4, w), shade(rng, (0.55, 0.54, 0.5))))

    def on_road(x, z, r):
        return abs(z - z_road) < 5 + r or (abs(x - x_side) < 4 + r and 99 - r < z < 169 + r)

    kids += swells("road", 13, (0.46, 0.46, 0.36), avoid=on_road)
    return {"name": "SiteRoad", "children": kids}


def site_yard():
    rng = random.Random(4)
    concrete = (0.62, 0.6, 0.56)
    kids = hills("yard", rng, (0.52, 0.5, 0.45))
    # Broken walls: runs of wall with their tops knocked down unevenly, standing round the yard.
    walls = [(-1, 86, 112, 0, 24), (1, 160, 120, 0, 20), (2, 126, 170, 90, 28), (3, 92, 160, 90, 14), (4, 158, 165, 45, 12)]
    for n, x, z, yaw, length in walls:
        pieces = []
        steps = int(length // 2)
        for i in range(steps):
            h = rng.uniform(0.8, 3.4) if rng.random() < 0.75 else 0
            if h == 0:
                continue
            pieces.append(shape(f"Piece{i}", "box", (0, h / 2, -length / 2 + i * 2 + 1), (0.4, h, 2.02), shade(rng, concrete, 0.05)))
        kids.append(group(f"BrokenWall{n + 1}", (x, 0, z), pieces, (0, yaw, 0)))
    for i, (x, z) in enumerate(scatter("yard", rng, 10, 26, 48, 2.5)):
        w = rng.uniform(3, 6)
        kids.append(shape(f"Rubble{i}", "cone", (x, 0.6, z), (w, rng.uniform(1.0, 1.8), w), shade(rng, (0.55, 0.53, 0.5), 0.08), (0, rng.uniform(0, 90), 0)))
        for j in range(3):
            kids.append(shape(f"Rebar{i}_{j}", "cylinder", (x + rng.uniform(-1, 1), 1.0, z + rng.uniform(-1, 1)), (0.05, 1.6, 0.05), (0.35, 0.22, 0.15),
                              (rng.uniform(-35, 35), 0, rng.uniform(-35, 35))))
    kids.append(shape("Container", "box", (166, 1.3, 140), (2.4, 2.6, 6), (0.62, 0.24, 0.16)))
    kids.append(shape("ContainerTwo", "box", (166, 1.3, 147), (2.4, 2.6, 6), (0.2, 0.38, 0.55)))
    kids.append(fence("yard", "Fence", 90, 112, 170, 112, (0.8, 0.8, 0.78), (0.5, 0.5, 0.5)))
    kids += swells("yard", 14, (0.52, 0.5, 0.45))
    return {"name": "SiteYard", "children": kids}


for name, make in (("career_pit", site_pit), ("career_woodland", site_woodland), ("career_road", site_road),
                   ("career_yard", site_yard)):
    with open(os.path.join(HERE, name + ".json"), "w") as f:
        json.dump(make(), f)
        f.write("\n")
