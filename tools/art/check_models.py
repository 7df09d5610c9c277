#!/usr/bin/env python3
"""Checks the committed models against what the game's loader and the resort expect of them:
one mesh with one material and vertex colours, no textures, every triangle a single colour, the
size and the origin each model is placed by, a triangle budget and a file size limit, the front
towards -Y where the model has one, the named points the game hangs things on, and for rigged
models the joints and the clips (named, starting at 0, their lengths, looping clips ending where
they start).

    tools/art/check_models.py [MODELS_DIR]

Sizes are in Blender's axes (x across, y front to back, z up); the file's glTF axes are turned
back (x, -z, y). Needs only Python's standard library.
"""

import json
import math
import os
import struct
import sys
from array import array

MAX_BYTES = 300 * 1024

# name: (size x, y, z in m; origin: "base" (bottom centre) or "centre"; triangles (min, max);
#        front: a colour (sRGB hex) that sits on the front half (-Y), or None)
MODELS = {
    "plough": ((3.0, 3.9, 2.6), "base", (800, 3000), "#fff4c8"),
    "plough_blade": ((2.6, 0.45, 0.9), "centre", (60, 600), "#ef6b63"),
    "snow_heap": ((1.6, 1.4, 0.3), "base", (60, 600), None),
    "car_a": ((2.0, 4.0, 1.75), "base", (300, 2000), "#fff4c8"),
    "car_b": ((2.0, 4.0, 1.85), "base", (300, 2000), "#fff4c8"),
    "car_c": ((2.0, 4.0, 1.9), "base", (300, 2000), "#fff4c8"),
    # The outlines the shadow map draws instead: as big, in a fraction of the triangles.
    "plough_shadow": ((2.6, 3.5, 2.5), "base", (100, 400), None),
    # The plainest twin, seen beyond 80 m: as big, in a quarter of the triangles or fewer.
    "plough_distant": ((3.0, 3.9, 2.6), "base", (150, 500), "#fff4c8"),
    "car_a_shadow": ((1.9, 4.0, 1.74), "base", (60, 300), None),
    "car_b_shadow": ((1.9, 4.0, 1.66), "base", (60, 300), None),
    "car_c_shadow": ((1.9, 4.0, 1.76), "base", (60, 300), None),
    "pine_a": ((2.9, 2.9, 6.0), "base", (100, 1500), None),
    "pine_b": ((3.7, 3.7, 5.0), "base", (100, 1500), None),
    "pine_c": ((2.0, 2.0, 3.2), "base", (100, 1500), None),
    # The far twins: the same size in a third of the triangles or fewer.
    "pine_a_far": ((2.9, 2.9, 6.0), "base", (60, 200), None),
    "pine_b_far": ((3.7, 3.7, 5.0), "base", (60, 200), None),
    "pine_c_far": ((2.0, 2.0, 3.2), "base", (60, 200), None),
    "rock_a": ((2.1, 1.4, 1.4), "base", (60, 800), None),
    "rock_b": ((2.0, 1.3, 1.0), "base", (60, 800), None),
    # The plainest twins, seen beyond 55 m: as big, in a third of the triangles or fewer.
    "rock_a_distant": ((2.1, 1.4, 1.4), "base", (30, 100), None),
    "rock_b_distant": ((2.0, 1.3, 1.0), "base", (30, 100), None),
    "fence_distant": ((2.7, 0.3, 1.1), "base", (20, 80), None),
    "fence": ((2.7, 0.3, 1.1), "base", (60, 800), None),
    "fence_far": ((2.7, 0.3, 1.1), "base", (40, 300), None),
    "lamp_post": ((0.45, 0.45, 3.6), "base", (60, 800), None),
    "lamp_post_far": ((0.45, 0.45, 3.6), "base", (30, 300), None),
    "bench": ((1.6, 0.6, 0.9), "base", (60, 800), None),
    "signpost": ((2.0, 0.85, 2.4), "base", (60, 800), None),
    "snowman": ((1.6, 1.0, 1.95), "base", (200, 1500), "#f07f2a"),
    "snowman_far": ((1.6, 1.0, 1.95), "base", (150, 500), "#f07f2a"),
    "snowman_distant": ((1.6, 1.0, 1.95), "base", (60, 150), "#f07f2a"),
    "table": ((1.6, 1.6, 1.12), "base", (60, 800), None),
    "stool": ((0.7, 0.7, 0.7), "base", (60, 800), None),
    "cup": ((0.32, 0.32, 0.4), "base", (60, 800), None),
    "tray": ((0.9, 0.7, 0.09), "base", (12, 400), None),
    "ski_kit": ((0.36, 1.6, 0.19), "base", (60, 800), "#34406b"),
    "money": ((0.32, 0.19, 0.16), "centre", (12, 400), None),
    "coin": ((0.6, 0.1, 0.6), "centre", (60, 600), None),
    "snow_chunk": ((0.83, 0.7, 0.51), "base", (40, 600), None),
}

# Rigged models: joints, and clips as (name, length in seconds, loops).
RIGS = {
    "plough": (["Body", "WheelFL", "WheelFR", "WheelBL", "WheelBR"],
               [("Idle", 1.0, True), ("Drive", 0.5, True)]),
    # Posed by the plough's own model: the same joints, no clips.
    "plough_shadow": (["Body", "WheelFL", "WheelFR", "WheelBL", "WheelBR"], []),
    "plough_distant": (["Body", "WheelFL", "WheelFR", "WheelBL", "WheelBR"],
                       [("Idle", 1.0, True), ("Drive", 0.5, True)]),
}

# Named points the game finds in a model, at their rest position in Blender's axes.
POINTS = {
    "plough": {"HeapPoint": (0, 0.8, 0.95), "BladePoint": (0, -2.2, 0.55),
               "BeaconPoint": (0, -0.95, 2.5)},
}

SIZE_TOLERANCE = 0.12  # share of a dimension, or 5 cm, whichever is larger


class Glb:
    """The JSON and binary chunks of a .glb and typed reads of its accessors."""

    COMPONENTS = {5120: "b", 5121: "B", 5122: "h", 5123: "H", 5125: "I", 5126: "f"}
    WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}
    NORM = {"B": 255.0, "H": 65535.0}

    def __init__(self, data):
        magic, version, length = struct.unpack_from("<III", data, 0)
        if magic != 0x46546C67 or version != 2 or length != len(data):
            raise ValueError("not a binary glTF 2.0 file")
        n, kind = struct.unpack_from("<II", data, 12)
        if kind != 0x4E4F534A:
            raise ValueError("the first chunk is not JSON")
        self.json = json.loads(data[20:20 + n])
        self.bin = b""
        off = 20 + n
        if off < len(data):
            m, kind = struct.unpack_from("<II", data, off)
            self.bin = data[off + 8:off + 8 + m]

    def read(self, index):
        """An accessor as a list of tuples (normalised integers as floats)."""
        acc = self.json["accessors"][index]
        view = self.json["bufferViews"][acc["bufferView"]]
        code = self.COMPONENTS[acc["componentType"]]
        width = self.WIDTH[acc["type"]]
        values = array(code)
        size = values.itemsize
        stride = view.get("byteStride", size * width)
        start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        out = []
        for i in range(acc["count"]):
            values = array(code)
            values.frombytes(self.bin[start + i * stride:start + i * stride + size * width])
            row = tuple(values)
            if acc.get("normalized"):
                row = tuple(v / self.NORM[code] for v in row)
            out.append(row)
        return out


def srgb_to_linear(h):
    h = h.lstrip("#")
    out = []
    for i in (0, 2, 4):
        c = int(h[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return tuple(out)


def check(name, data, expect, rig=None, points=None):
    """The problems found in one model's bytes, as a list of sentences."""
    size, origin, (tri_min, tri_max), front = expect
    problems = []
    if len(data) > MAX_BYTES:
        problems.append(f"{len(data)} bytes, over the {MAX_BYTES} limit")
    glb = Glb(data)
    doc = glb.json
    if doc.get("images") or doc.get("textures"):
        problems.append("carries images or textures: colours belong in vertex colours")
    if len(doc.get("materials", [])) != 1:
        problems.append(f"{len(doc.get('materials', []))} materials, not one")
    meshes = doc.get("meshes", [])
    prims = [p for m in meshes for p in m["primitives"]]
    if len(prims) != 1:
        return problems + [f"{len(prims)} primitives, not one (one draw per model)"]
    prim = prims[0]
    attrs = prim["attributes"]
    if "COLOR_0" not in attrs:
        return problems + ["no vertex colours"]
    pos = glb.read(attrs["POSITION"])
    col = glb.read(attrs["COLOR_0"])
    idx = [i[0] for i in glb.read(prim["indices"])] if "indices" in prim else list(range(len(pos)))
    tris = len(idx) // 3
    if not tri_min <= tris <= tri_max:
        problems.append(f"{tris} triangles, outside {tri_min}-{tri_max}")
    mixed = 0
    for t in range(tris):
        a, b, c = (col[idx[3 * t + k]] for k in range(3))
        if max(abs(a[k] - b[k]) + abs(a[k] - c[k]) for k in range(3)) > 1e-3:
            mixed += 1
    if mixed:
        problems.append(f"{mixed} triangles blend colours: a face's corners disagree")
    # Blender's axes: x, y = -glTF z, z = glTF y.
    pts = [(p[0], -p[2], p[1]) for p in pos]
    lo = [min(p[k] for p in pts) for k in range(3)]
    hi = [max(p[k] for p in pts) for k in range(3)]
    for k, axis in enumerate("xyz"):
        got = hi[k] - lo[k]
        tol = max(SIZE_TOLERANCE * size[k], 0.05)
        if abs(got - size[k]) > tol:
            problems.append(f"{axis} size {got:.2f} m, expected {size[k]:.2f} (within {tol:.2f})")
    for k, axis in enumerate("xy"):
        mid = (lo[k] + hi[k]) / 2
        if abs(mid) > max(0.1 * size[k], 0.03):
            problems.append(f"{axis} is not centred on the origin (middle at {mid:.2f})")
    if origin == "base" and abs(lo[2]) > 0.03:
        problems.append(f"stands at z {lo[2]:.2f}, not on its origin")
    if origin == "centre" and abs((lo[2] + hi[2]) / 2) > 0.03:
        problems.append(f"its middle is at z {(lo[2] + hi[2]) / 2:.2f}, not on its origin")
    if front:
        want = srgb_to_linear(front)
        ys = [p[1] for p, c in zip(pts, col) if max(abs(c[k] - want[k]) for k in range(3)) < 0.01]
        if not ys:
            problems.append(f"no {front} corners, which mark its front")
        elif sum(ys) / len(ys) >= 0:
            problems.append(f"its {front} front faces +Y, not -Y")
    if points:
        problems += check_points(doc, points)
    if rig:
        problems += check_rig(glb, *rig)
    elif doc.get("skins") or doc.get("animations"):
        problems.append("has a skin or clips but no rig is expected")
    return problems


def node_positions(doc):
    """Each named node's rest position in model space, in Blender's axes."""

    def rotate(q, v):
        x, y, z, w = q
        # v + 2 w (q x v) + 2 q x (q x v)
        cx, cy, cz = y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0]
        dx, dy, dz = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
        return (v[0] + 2 * (w * cx + dx), v[1] + 2 * (w * cy + dy), v[2] + 2 * (w * cz + dz))

    nodes = doc.get("nodes", [])
    parent = {c: i for i, n in enumerate(nodes) for c in n.get("children", [])}
    out = {}
    for i, n in enumerate(nodes):
        pos = (0.0, 0.0, 0.0)
        k = i
        while k is not None:
            nd = nodes[k]
            s = nd.get("scale", (1, 1, 1))
            pos = tuple(p * f for p, f in zip(pos, s))
            pos = rotate(nd.get("rotation", (0, 0, 0, 1)), pos)
            pos = tuple(p + t for p, t in zip(pos, nd.get("translation", (0, 0, 0))))
            k = parent.get(k)
        if "name" in n:
            out[n["name"]] = (pos[0], -pos[2], pos[1])
    return out


def check_points(doc, points):
    found = node_positions(doc)
    problems = []
    for name, want in points.items():
        got = found.get(name)
        if got is None:
            problems.append(f"no point named {name}")
        elif max(abs(a - b) for a, b in zip(got, want)) > 0.02:
            problems.append(f"{name} at ({got[0]:.2f}, {got[1]:.2f}, {got[2]:.2f}), expected "
                            f"{want}")
    return problems


def check_rig(glb, joints, clips):
    doc = glb.json
    problems = []
    skins = doc.get("skins", [])
    if len(skins) != 1:
        return [f"{len(skins)} skins, not one"]
    names = [doc["nodes"][j].get("name") for j in skins[0]["joints"]]
    if sorted(names) != sorted(joints):
        problems.append(f"joints {names}, expected {joints}")
    anims = {a.get("name"): a for a in doc.get("animations", [])}
    if sorted(anims) != sorted(c[0] for c in clips):
        problems.append(f"clips {sorted(anims)}, expected {sorted(c[0] for c in clips)}")
    for clip, length, loops in clips:
        anim = anims.get(clip)
        if anim is None:
            continue
        keyed = {}
        for ch in anim["channels"]:
            sampler = anim["samplers"][ch["sampler"]]
            times = [t[0] for t in glb.read(sampler["input"])]
            values = glb.read(sampler["output"])
            node = doc["nodes"][ch["target"]["node"]].get("name")
            keyed.setdefault(node, set()).add(ch["target"]["path"])
            if abs(times[0]) > 1e-4:
                problems.append(f"{clip}: {node} {ch['target']['path']} starts at {times[0]:.3f}s")
            if abs(times[-1] - length) > 0.5 / 24:
                problems.append(f"{clip}: lasts {times[-1]:.3f}s, expected {length}s")
            if loops:
                a, b = values[0], values[-1]
                if ch["target"]["path"] == "rotation":
                    # q and -q are the same turn.
                    same = min(sum(abs(x - y) for x, y in zip(a, b)),
                               sum(abs(x + y) for x, y in zip(a, b))) < 1e-3
                else:
                    same = sum(abs(x - y) for x, y in zip(a, b)) < 1e-3
                if not same:
                    problems.append(f"{clip}: {node} {ch['target']['path']} ends away from its "
                                    "start, so the loop jumps")
        for node in names:
            if keyed.get(node) != {"translation", "rotation", "scale"}:
                problems.append(f"{clip}: {node} is keyed on {sorted(keyed.get(node, []))}, "
                                "not translation, rotation and scale")
    return problems


def listed_models(models_txt):
    out = []
    with open(models_txt) as f:
        for line in f:
            words = line.split()
            if words and not words[0].startswith("#"):
                out.append(words[1])
    return out


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    models_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "models")
    listed = listed_models(os.path.join(root, "tools", "art", "models.txt"))
    failed = 0
    for name in sorted(MODELS):
        if name not in listed:
            print(f"FAIL {name}: not in tools/art/models.txt")
            failed += 1
            continue
        path = os.path.join(models_dir, name + ".glb")
        if not os.path.exists(path):
            print(f"FAIL {name}: {path} is missing")
            failed += 1
            continue
        with open(path, "rb") as f:
            problems = check(name, f.read(), MODELS[name], RIGS.get(name), POINTS.get(name))
        print(("FAIL " if problems else "ok   ") + name)
        for p in problems:
            print("     " + p)
        failed += bool(problems)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
