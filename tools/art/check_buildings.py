#!/usr/bin/env python3
"""Checks the committed building and structure models against what the game relies on: sizes
that match the resort's colliders and places, the origin on the ground, the named points, one
mesh with one material and single-coloured faces, the door leaves' rig and clips, triangle and
file budgets. Plain Python (no Blender): it reads the .glb files themselves.

    tools/art/check_buildings.py [assets/models]

glTF axes: x is Blender's X, y is up (Blender's Z), z is Blender's -Y (the front); "at" gives a
named point's place in glTF axes.
"""

import json
import math
import os
import struct
import sys

# name: footprint across (x), footprint deep (front to back), height, each (min, max) metres;
# named nodes; triangle budget. "base" is where the model's lowest point is (0: on the ground).
MODELS = {
    "coffee_shop": dict(x=(10, 12.5), d=(6, 8.5), h=(6.5, 8.8), nodes=["Door"], tris=5000),
    "ski_shop": dict(x=(12, 14.5), d=(6, 8.5), h=(6.5, 9.0), nodes=["Door", "Rack"], tris=5000),
    "coffee_counter": dict(x=(4.1, 4.3), d=(1.1, 1.3), h=(1.2, 1.7), nodes=["Top"], tris=800),
    # Today's spout: 0.3 m over the machine's base, 0.6 m in front of its middle.
    "coffee_machine": dict(x=(1.3, 1.6), d=(0.75, 1.3), h=(1.15, 1.4),
                           nodes=["Spout", "Light"], tris=800, at={"Spout": (0, 0.3, 0.6)}),
    "igloo": dict(x=(9, 10.8), d=(10, 12), h=(3.5, 5.0), nodes=["Door"], tris=3000),
    # The leaves hang at the sides of the 5.6 m opening, 2.8 m each.
    "garage_shed": dict(x=(10, 12.5), d=(8, 10), h=(7, 9), nodes=["HingeL", "HingeR", "Door"],
                        tris=5000, at={"HingeL": (-2.8, 0, 4.22), "HingeR": (2.8, 0, 4.22)}),
    "garage_door": dict(x=(2.7, 2.9), d=(0.1, 0.4), h=(3.9, 4.2), nodes=["Rig", "Hinge"],
                        tris=800, hinge=1),
    "garage_door_r": dict(x=(2.7, 2.9), d=(0.1, 0.4), h=(3.9, 4.2), nodes=["Rig", "Hinge"],
                          tris=800, hinge=-1),
    # Today's CabinStart is 1.5 m in front of the station's middle, 3 m up; its lamp 3.5 m to
    # the right, at the front, 4.8 m up.
    "cable_base": dict(x=(8, 10), d=(5, 7.5), h=(6, 9), nodes=["CabinStart", "Wheel", "Lamp"],
                       tris=5000, at={"CabinStart": (0, 3, 1.5), "Lamp": (3.5, 4.8, 2.5)}),
    "cable_top": dict(x=(6, 8), d=(5, 7.5), h=(5, 9), nodes=["CabinEnd", "Wheel"], tris=5000),
    "cable_pylon": dict(x=(3, 6), d=(2.5, 4), h=(16.5, 17.5), nodes=["Saddle"], tris=2000,
                        at={"Saddle": (0, 17, 0)}),
    "cable_cabin": dict(x=(1.6, 1.8), d=(1.6, 1.8), h=(2.5, 3.2), nodes=["Grip"], tris=1000,
                        base=-0.8),
    "parking_desk": dict(x=(5.0, 6.0), d=(0.8, 1.4), h=(2.4, 3.5), nodes=["Window", "Barrier"],
                         tris=1000),
    "road_gate": dict(x=(7, 7.4), d=(3, 3.4), h=(2, 2.7), nodes=[], tris=1000),
    # Its far twin: the same size in fewer triangles.
    "road_gate_far": dict(x=(7, 7.4), d=(3, 3.4), h=(2, 2.7), nodes=[], tris=500),
    # The plainest twins, drawn beyond some 55 to 80 m: the same size in a quarter of the
    # triangles or fewer (no named points needed: the game places by the full model).
    "garage_shed_distant": dict(x=(10, 12.5), d=(8, 10), h=(7, 9), nodes=[], tris=400),
    "cable_base_distant": dict(x=(8, 10), d=(5, 7.5), h=(6, 9), nodes=[], tris=400),
    "cable_top_distant": dict(x=(6, 8), d=(5, 7.5), h=(5, 9), nodes=[], tris=400),
    "cable_pylon_distant": dict(x=(3, 6), d=(2.5, 4), h=(16.5, 17.5), nodes=[], tris=400),
    "parking_desk_distant": dict(x=(5.0, 6.0), d=(0.8, 1.4), h=(2.4, 3.5), nodes=[], tris=200),
    "road_gate_distant": dict(x=(7, 7.4), d=(3, 3.4), h=(2, 2.7), nodes=[], tris=200),
    "mountains": dict(x=(500, 900), d=(500, 900), h=(60, 120), nodes=[], tris=2500),
}
MAX_BYTES = 300 * 1024


def load(path):
    data = open(path, "rb").read()
    magic, _, length = struct.unpack_from("<III", data, 0)
    assert magic == 0x46546C67, "not a binary glTF"
    jlen, = struct.unpack_from("<I", data, 12)
    gltf = json.loads(data[20:20 + jlen])
    blen, = struct.unpack_from("<I", data, 20 + jlen)
    return gltf, data[28 + jlen:28 + jlen + blen]


def read(gltf, blob, index):
    a = gltf["accessors"][index]
    view = gltf["bufferViews"][a["bufferView"]]
    n = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[a["type"]]
    f = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[a["componentType"]]
    size = struct.calcsize(f) * n
    stride = view.get("byteStride", size)
    off = view.get("byteOffset", 0) + a.get("byteOffset", 0)
    return [struct.unpack_from("<" + f * n, blob, off + i * stride) for i in range(a["count"])]


def rotate(q, v):
    x, y, z, w = q
    ux, uy, uz = v
    # v' = v + 2w(q x v) + 2 q x (q x v)
    cx, cy, cz = y * uz - z * uy, z * ux - x * uz, x * uy - y * ux
    dx, dy, dz = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
    return (ux + 2 * (w * cx + dx), uy + 2 * (w * cy + dy), uz + 2 * (w * cz + dz))


def check(name, path, want):
    faults = []
    size = os.path.getsize(path)
    if size > MAX_BYTES:
        faults.append(f"{size} bytes, over {MAX_BYTES}")
    gltf, blob = load(path)
    if len(gltf.get("meshes", [])) != 1 or len(gltf["meshes"][0]["primitives"]) != 1:
        faults.append("not one mesh of one primitive (one draw)")
        return faults
    if len(gltf.get("materials", [])) != 1 or gltf.get("images") or gltf.get("textures"):
        faults.append("not one material without textures")
    prim = gltf["meshes"][0]["primitives"][0]
    attrs = prim["attributes"]
    if "COLOR_0" not in attrs:
        return faults + ["no vertex colours"]
    pos = read(gltf, blob, attrs["POSITION"])
    cols = read(gltf, blob, attrs["COLOR_0"])
    idx = read(gltf, blob, prim["indices"])
    idx = [i[0] for i in idx]
    tris = len(idx) // 3
    if tris > want["tris"]:
        faults.append(f"{tris} triangles, over {want['tris']}")
    # Every face of these models is one colour; mixed corners mean the colours were scrambled.
    mixed = sum(1 for t in range(tris)
                if len({cols[idx[3 * t + k]] for k in range(3)}) > 1)
    if mixed:
        faults.append(f"{mixed} triangles with mixed colours")
    lo = [min(p[k] for p in pos) for k in range(3)]
    hi = [max(p[k] for p in pos) for k in range(3)]
    dims = {"x": hi[0] - lo[0], "d": hi[2] - lo[2], "h": hi[1] - lo[1]}
    for key, label in (("x", "across"), ("d", "deep"), ("h", "high")):
        a, b = want[key]
        if not a - 1e-3 <= dims[key] <= b + 1e-3:
            faults.append(f"{dims[key]:.2f} m {label}, not within {a}..{b}")
    base = want.get("base", 0.0)
    if abs(lo[1] - base) > 0.05:
        faults.append(f"lowest point at {lo[1]:.2f} m, not at {base}")
    names = {n.get("name") for n in gltf["nodes"]}
    for n in want["nodes"]:
        if n not in names:
            faults.append(f"no node {n!r}")
    for n, where in want.get("at", {}).items():
        got = next((m.get("translation", [0, 0, 0]) for m in gltf["nodes"] if m.get("name") == n),
                   None)
        if got is not None and max(abs(a - b) for a, b in zip(got, where)) > 0.05:
            faults.append(f"{n} at {[round(v, 2) for v in got]}, not at {list(where)}")
    if "hinge" in want:
        faults += check_leaf(gltf, blob, pos, want["hinge"])
    elif gltf.get("animations") or gltf.get("skins"):
        faults.append("an unrigged model with a skin or clips")
    return faults


def check_leaf(gltf, blob, pos, side):
    """A leaf: it reaches from its hinge (the origin) to the given side, and its "Open" clip
    turns it out to the front by about 100 degrees, "Closed" holds it at rest; both 0.5 s."""
    faults = []
    xs = [p[0] for p in pos]
    reach = max(xs) if side > 0 else -min(xs)
    behind = -min(xs) if side > 0 else max(xs)
    if reach < 2.7 or behind > 0.15:
        faults.append(f"the leaf does not reach {'+' if side > 0 else '-'}x from its hinge")
    nodes = gltf["nodes"]
    joint = next(i for i, n in enumerate(nodes) if n.get("name") == "Hinge")
    clips = {a["name"]: a for a in gltf.get("animations", [])}
    if set(clips) != {"Closed", "Open"}:
        return faults + [f"clips {sorted(clips)}, not Closed and Open"]
    for name, clip in clips.items():
        times = []
        turns = []
        for ch in clip["channels"]:
            if ch["target"]["node"] != joint:
                continue
            s = clip["samplers"][ch["sampler"]]
            t = [v[0] for v in read(gltf, blob, s["input"])]
            times.append(t[-1] - t[0])
            if ch["target"]["path"] == "rotation":
                turns = read(gltf, blob, s["output"])
        if not times or any(abs(t - 0.5) > 0.03 for t in times):
            faults.append(f"{name} lasts {times}, not 0.5 s")
        if not turns:
            faults.append(f"{name} does not key the hinge's rotation")
            continue
        rest = nodes[joint].get("rotation", [0, 0, 0, 1])
        for q in (turns[0], turns[-1]):
            # The joint's keyed rotation replaces its rest rotation; compare the leaf's tip.
            tip = rotate(q, rotate(tuple(-c for c in rest[:3]) + (rest[3],), (side * 2.8, 0, 0)))
            angle = math.degrees(math.atan2(tip[2], side * tip[0]))
            want = 0.0 if name == "Closed" else 100.0
            if abs(angle - want) > 3:
                faults.append(f"{name} turns the leaf {angle:.0f} degrees out, not {want:.0f}")
    return faults


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "assets/models"
    failed = 0
    for name, want in MODELS.items():
        path = os.path.join(folder, name + ".glb")
        if not os.path.exists(path):
            print(f"FAIL {name}: missing")
            failed += 1
            continue
        faults = check(name, path, want)
        print(("FAIL " if faults else "ok ") + name + ("" if not faults else ": " +
                                                         "; ".join(faults)))
        failed += bool(faults)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
