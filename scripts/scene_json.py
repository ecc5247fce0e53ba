#!/usr/bin/python3
"""The one layout of our scene and prefab files (assets/scenes, assets/prefabs).

A value is written on one line when it fits in WIDTH columns, indent included; otherwise an
object puts each member on a line of its own and an array each element, two spaces deeper.
Keys keep the order they are written in; numbers are written as Python writes them, the
shortest text that reads back the same. Applying it twice changes nothing.

    scripts/scene_json.py              # rewrites every scene and prefab file that differs
    scripts/scene_json.py --check      # rewrites nothing; lists the files that differ, fails
    scripts/scene_json.py [--check] FILE...

A file that is not JSON, or has a key twice in one object, is named with the reason and left
as it is (exit code 1).
"""
import json
import math
import os
import sys

WIDTH = 160
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FOLDERS = ("assets/scenes", "assets/prefabs")


class Refused(Exception):
    pass


def _no_duplicates(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise Refused(f'the key "{key}" twice in one object')
        seen[key] = value
    return seen


def _no_constant(name):
    raise Refused(f"{name} is not a JSON number")


def parse(text):
    try:
        return json.loads(text, object_pairs_hook=_no_duplicates, parse_constant=_no_constant)
    except json.JSONDecodeError as e:
        raise Refused(f"not JSON: {e}") from None


def _scalar(v):
    if isinstance(v, float) and not math.isfinite(v):
        raise Refused("a number too large for JSON")
    return json.dumps(v, ensure_ascii=False)


def _one_line(v):
    if isinstance(v, dict):
        return "{" + ", ".join(f"{_scalar(k)}: {_one_line(x)}" for k, x in v.items()) + "}"
    if isinstance(v, list):
        return "[" + ", ".join(_one_line(x) for x in v) + "]"
    return _scalar(v)


def _write(v, indent, lead, out):
    """Appends v's lines to out; lead is what goes before v on its first line (a key)."""
    line = _one_line(v)
    if not isinstance(v, (dict, list)) or not v or indent + len(lead) + len(line) <= WIDTH:
        out.append(" " * indent + lead + line)
        return
    opening, closing = ("{", "}") if isinstance(v, dict) else ("[", "]")
    out.append(" " * indent + lead + opening)
    items = list(v.items()) if isinstance(v, dict) else [(None, x) for x in v]
    for i, (key, x) in enumerate(items):
        _write(x, indent + 2, "" if key is None else f"{_scalar(key)}: ", out)
        if i + 1 < len(items):
            out[-1] += ","
    out.append(" " * indent + closing)


def layout(value):
    """The file's text for a parsed value."""
    out = []
    _write(value, 0, "", out)
    return "\n".join(out) + "\n"


def files_under_assets():
    found = []
    for folder in FOLDERS:
        for base, _dirs, names in os.walk(os.path.join(ROOT, folder)):
            found += [os.path.join(base, n) for n in names if n.endswith(".json")]
    return sorted(found)


def main(argv):
    check = bool(argv) and argv[0] == "--check"
    paths = argv[1:] if check else argv
    paths = paths or files_under_assets()
    differ, refused = [], []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        try:
            wanted = layout(parse(text))
        except Refused as e:
            refused.append(path)
            print(f"scene_json: {os.path.relpath(path)}: {e}; left as it is", file=sys.stderr)
            continue
        if wanted == text:
            continue
        differ.append(path)
        if not check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(wanted)
    if check:
        for path in differ:
            print(f"scene_json: {os.path.relpath(path)} is not laid out as scripts/scene_json.py lays it out", file=sys.stderr)
        if differ:
            print(f"scene_json: {len(differ)} of {len(paths)} files differ; scripts/format rewrites them", file=sys.stderr)
        else:
            print(f"scene_json: all {len(paths)} files laid out")
    return 1 if differ and check or refused else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
