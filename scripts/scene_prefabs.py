#!/usr/bin/python3
"""Makes the repeated things of a scene prefabs, so that a site reads in a screen.

    scripts/scene_prefabs.py                 # the pipeline's game scene
    scripts/scene_prefabs.py SCENE.json...   # these scenes

What it does, in this order, to each scene (and can do again after the scene was edited: what
is a placement already stays one, and a new copy of an existing prefab becomes a placement):

1. An object that is, apart from its name, position and rotation, the same as an existing
   prefab becomes a placement of it.
2. Objects that are, apart from their name, position and rotation, the same as each other
   become placements of a new prefab: a tree of objects seen at least MIN_COPIES times, a single
   object at least MIN_LEAF_COPIES times. The largest repeated trees are taken first. The
   prefab is named after what the copies' names share ("Lamp0", "Lamp1": lamp), or as NAMES says.
3. A building or a road of the town (a child of a root named "Town" holding "Walls" or
   "Asphalt") goes to a prefab file of its own, named after it, and is placed where it was.

The game's UI (the root "Canvas") is left as it is. Placements keep the objects' names, so
every reference into them still finds its object. The files are written in the layout of
scripts/scene_json.py.
"""
import json
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_json  # noqa: E402

MIN_COPIES = 3
MIN_LEAF_COPIES = 8
PLACEMENT_KEYS = ("name", "position", "rotation")
LEFT_ALONE = ("Canvas",)
SCENERY_COMPONENTS = ("MeshRenderer", "BoxCollider")
OWN_FILE_PARENT = "Town"
OWN_FILE_MARKS = ("Walls", "Asphalt")
# What the copies' shared name would make a poor or taken prefab name.
NAMES = {"Tree": "street_tree", "Lamp": "street_lamp", "Dash": "road_dash", "Fence": "site_fence"}

PREFABS = os.path.join(scene_json.ROOT, "assets", "prefabs")
DEFAULT_SCENES = [os.path.join(scene_json.ROOT, "assets", "scenes", "pipeline", "Game.json")]


def body_of(obj):
    return {k: v for k, v in obj.items() if k not in PLACEMENT_KEYS}


def key_of(obj):
    return json.dumps(body_of(obj), sort_keys=True)


def refers_by_root(value):
    """Whether a value holds a path from the scene's roots, which a prefab cannot."""
    if isinstance(value, str):
        return value.startswith("/")
    if isinstance(value, dict):
        return any(refers_by_root(v) for v in value.values())
    if isinstance(value, list):
        return any(refers_by_root(v) for v in value)
    return False


def scenery(obj):
    """Whether a tree is only there to be seen and bumped into: shapes and solid colliders, no
    tags, nothing turned on or off, no game component. The rest belongs to its level."""
    if {"tag", "active", "prefab"} & obj.keys():
        return False
    for c in obj.get("components", []):
        if not isinstance(c, dict) or c.get("type") not in SCENERY_COMPONENTS or c.get("is_trigger"):
            return False
    return all(isinstance(c, dict) and scenery(c) for c in obj.get("children", []))


def scenery_below(obj):
    """scenery(), with the placements already made inside counting as scenery."""
    if {"tag", "active"} & obj.keys():
        return False
    for c in obj.get("components", []):
        if not isinstance(c, dict) or c.get("type") not in SCENERY_COMPONENTS or c.get("is_trigger"):
            return False
    return all(isinstance(c, dict) and ("prefab" in c or scenery_below(c)) for c in obj.get("children", []))


def node_count(obj):
    return 1 + sum(node_count(c) for c in obj.get("children", []) if isinstance(c, dict))


def snake(name):
    s = re.sub(r"[^0-9A-Za-z]+", "_", name)
    s = re.sub(r"(?<=[a-z0-9])(?=[A-Z])", "_", s)
    return s.strip("_").lower()


def stem(names):
    """What the names share: their common beginning, trailing digits and capitals of a
    direction (FenceN0, FenceW3: Fence) left off."""
    def shared(some):
        prefix = re.sub(r"[0-9_ ]+$", "", os.path.commonprefix(some))
        return re.sub(r"[NSEW]$", "", prefix) if len(set(some)) > 1 else prefix

    # Without a shared beginning, what most of them share (Marker, Arrow2, Arrow3: Arrow).
    return shared(names) or shared(names[1:]) or names[0] or "Piece"


class Prefabs:
    """The prefab files: their bodies, to place them again, and new ones to write."""

    def __init__(self, folder):
        self.folder = folder
        self.by_key = {}
        self.names = set()
        self.written = {}
        for entry in sorted(os.listdir(folder)):
            if not entry.endswith(".json"):
                continue
            name = entry[:-5]
            self.names.add(name)
            with open(os.path.join(folder, entry), encoding="utf-8") as f:
                try:
                    obj = scene_json.parse(f.read())
                except scene_json.Refused:
                    continue
            # A root with a pose of its own would move a placement that has none.
            if isinstance(obj, dict) and not {"prefab", "position", "rotation"} & obj.keys():
                self.by_key.setdefault(key_of(obj), name)

    def add(self, wanted, obj):
        name, n = wanted, 2
        while name in self.names:
            name, n = f"{wanted}_{n}", n + 1
        self.names.add(name)
        self.by_key[key_of(obj)] = name
        self.written[name] = obj
        return name

    def write(self):
        for name, obj in self.written.items():
            with open(os.path.join(self.folder, name + ".json"), "w", encoding="utf-8") as f:
                f.write(scene_json.layout(obj))


def placement(prefab, obj):
    out = {"prefab": prefab}
    for k in PLACEMENT_KEYS:
        if k in obj:
            out[k] = obj[k]
    return out


def prefab_text(name, obj):
    """The prefab's object: the copy's own keys in their order, named after the prefab."""
    out = {"name": name}
    out.update((k, v) for k, v in obj.items() if k not in PLACEMENT_KEYS)
    return out


def objects_of(obj):
    """The child list of an object, or of a scene."""
    kids = obj.get("children") if "scene" not in obj else obj.get("objects")
    return kids if isinstance(kids, list) else []


def walk(parent, visit):
    """Calls visit(list, index) for every object below parent that is not a placement."""
    kids = objects_of(parent)
    for i, child in enumerate(kids):
        if not isinstance(child, dict) or "prefab" in child:
            continue
        if "scene" in parent and child.get("name") in LEFT_ALONE:
            continue
        if visit(kids, i) is not False:
            walk(kids[i], visit)


def place_known(scene, prefabs):
    def visit(kids, i):
        name = prefabs.by_key.get(key_of(kids[i]))
        if name is None:
            return True
        kids[i] = placement(name, kids[i])
        return False

    walk(scene, visit)


def make_repeated(scene, prefabs):
    while True:
        groups = {}

        def visit(kids, i):
            groups.setdefault(key_of(kids[i]), []).append(kids[i])

        walk(scene, visit)
        best = None
        for copies in groups.values():
            size = node_count(copies[0])
            enough = MIN_COPIES if size > 1 else MIN_LEAF_COPIES
            if refers_by_root(body_of(copies[0])) or not scenery(copies[0]):
                continue
            if len(copies) >= enough and (best is None or size * len(copies) > best[0]):
                best = (size * len(copies), copies)
        if best is None:
            return
        copies = best[1]
        shared = stem([c.get("name", "") for c in copies])
        prefabs.add(NAMES.get(shared, snake(shared)), prefab_text(shared, copies[0]))
        place_known(scene, prefabs)


def own_files(scene, prefabs):
    for root in objects_of(scene):
        if not isinstance(root, dict) or root.get("name") != OWN_FILE_PARENT:
            continue
        kids = objects_of(root)
        for i, obj in enumerate(kids):
            if not isinstance(obj, dict) or "prefab" in obj:
                continue
            inner = {c.get("name") for c in objects_of(obj) if isinstance(c, dict)}
            if inner & set(OWN_FILE_MARKS) and not refers_by_root(body_of(obj)) and scenery_below(obj):
                name = prefabs.add(snake(obj.get("name", "building")), prefab_text(obj.get("name", "Building"), obj))
                kids[i] = placement(name, obj)


def main(argv):
    scenes = argv or DEFAULT_SCENES
    prefabs = Prefabs(PREFABS)
    for path in scenes:
        with open(path, encoding="utf-8") as f:
            try:
                scene = scene_json.parse(f.read())
            except scene_json.Refused as e:
                print(f"scene_prefabs: {os.path.relpath(path)}: {e}; left as it is", file=sys.stderr)
                return 1
        place_known(scene, prefabs)
        make_repeated(scene, prefabs)
        own_files(scene, prefabs)
        with open(path, "w", encoding="utf-8") as f:
            f.write(scene_json.layout(scene))
    prefabs.write()
    for name in prefabs.written:
        print(f"scene_prefabs: new prefab {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
