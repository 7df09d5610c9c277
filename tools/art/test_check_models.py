#!/usr/bin/env python3
"""Tests of check_models.py on small hand-made .glb files: a coloured box that passes, and the
faults the check exists to catch, each made into the box."""

import json
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_models as cm  # noqa: E402

RED = (1.0, 0.0, 0.0, 1.0)
FRONT_HEX = "#ffffff"
WHITE = (1.0, 1.0, 1.0, 1.0)


def box_triangles(size, lift=0.0, front_y=-1):
    """A box in Blender's axes as 12 triangles of (corner, colour); its -Y face (or +Y with
    front_y=1) is white, the rest red."""
    sx, sy, sz = (s / 2 for s in size)
    c = [(x, y, z + sz + lift) for z in (-sz, sz) for y in (-sy, sy) for x in (-sx, sx)]
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    tris = []
    for q in quads:
        ys = [c[i][1] for i in q]
        colour = WHITE if all(y * front_y > 0 for y in ys) else RED
        for t in ((q[0], q[1], q[2]), (q[0], q[2], q[3])):
            tris.append([(c[i], colour) for i in t])
    return tris


def glb(tris, extra=None, bin_extra=b""):
    """A .glb of one primitive: positions (turned to glTF's axes) and float colours."""
    pos = b"".join(struct.pack("<3f", p[0], p[2], -p[1]) for t in tris for p, _ in t)
    col = b"".join(struct.pack("<4f", *c) for t in tris for _, c in t)
    n = 3 * len(tris)
    body = pos + col + bin_extra
    doc = {
        "asset": {"version": "2.0"},
        "buffers": [{"byteLength": len(body)}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": len(pos)},
                        {"buffer": 0, "byteOffset": len(pos), "byteLength": len(col)}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": n, "type": "VEC3"},
                      {"bufferView": 1, "componentType": 5126, "count": n, "type": "VEC4"}],
        "materials": [{"name": "Base"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "COLOR_0": 1},
                                    "material": 0}]}],
        "nodes": [{"mesh": 0}],
    }
    if extra:
        extra(doc, len(pos) + len(col))
    js = json.dumps(doc).encode()
    js += b" " * (-len(js) % 4)
    body += b"\0" * (-len(body) % 4)
    out = struct.pack("<II", len(js), 0x4E4F534A) + js + struct.pack("<II", len(body), 0x004E4942)
    out += body
    return struct.pack("<III", 0x46546C67, 2, 12 + len(out)) + out


def with_clip(times, start_value, end_value):
    """A rig of one joint "Body" with a clip "Idle" keyed at `times` on every path; the
    translation's first and last keys are given."""
    n = len(times)
    t = struct.pack(f"<{n}f", *times)
    tr = b"".join(struct.pack("<3f", *(start_value if i == 0 else end_value if i == n - 1
                                        else (0, 0, 0))) for i in range(n))
    rot = b"".join(struct.pack("<4f", 0, 0, 0, 1) for _ in range(n))
    scl = b"".join(struct.pack("<3f", 1, 1, 1) for _ in range(n))
    ibm = struct.pack("<16f", *[1 if i % 5 == 0 else 0 for i in range(16)])
    blob = t + tr + rot + scl + ibm

    def extra(doc, base):
        views = doc["bufferViews"]
        accs = doc["accessors"]
        off = base
        for data, kind in ((t, "SCALAR"), (tr, "VEC3"), (rot, "VEC4"), (scl, "VEC3"),
                           (ibm, "MAT4")):
            views.append({"buffer": 0, "byteOffset": off, "byteLength": len(data)})
            accs.append({"bufferView": len(views) - 1, "componentType": 5126,
                         "count": 1 if kind == "MAT4" else n, "type": kind})
            off += len(data)
        first = len(accs) - 5
        doc["nodes"] = [{"name": "Body"}, {"mesh": 0, "skin": 0}]
        doc["skins"] = [{"joints": [0], "inverseBindMatrices": first + 4}]
        doc["animations"] = [{
            "name": "Idle",
            "samplers": [{"input": first, "output": first + k} for k in (1, 2, 3)],
            "channels": [{"sampler": k, "target": {"node": 0, "path": p}}
                         for k, p in enumerate(("translation", "rotation", "scale"))]}]
    return extra, blob


EXPECT = ((1.0, 2.0, 0.5), "base", (6, 100), FRONT_HEX)
RIG = (["Body"], [("Idle", 1.0, True)])


class CheckModelTest(unittest.TestCase):
    def problems(self, data, rig=None, expect=EXPECT):
        return cm.check("fixture", data, expect, rig)

    def test_a_well_made_box_passes(self):
        self.assertEqual(self.problems(glb(box_triangles((1.0, 2.0, 0.5)))), [])
        extra, blob = with_clip([0, 0.5, 1.0], (0, 0, 0), (0, 0, 0))
        self.assertEqual(self.problems(glb(box_triangles((1.0, 2.0, 0.5)), extra, blob), RIG), [])

    def test_faults_are_named(self):
        scrambled = box_triangles((1.0, 2.0, 0.5))
        # One corner of one triangle carries its neighbour's colour, as when an exporter reads
        # colours by the wrong index.
        corner, _ = scrambled[0][1]
        scrambled[0][1] = (corner, WHITE if scrambled[0][0][1] == RED else RED)
        cases = [
            ("scrambled colours", glb(scrambled), "blend colours"),
            ("floating above its origin", glb(box_triangles((1.0, 2.0, 0.5), lift=0.2)),
             "not on its origin"),
            ("facing backwards", glb(box_triangles((1.0, 2.0, 0.5), front_y=1)), "faces +Y"),
            ("too tall", glb(box_triangles((1.0, 2.0, 0.9))), "z size 0.90"),
            ("too few triangles", glb(box_triangles((1.0, 2.0, 0.5))[:4]), "triangles, outside"),
        ]
        for label, data, words in cases:
            with self.subTest(label):
                found = self.problems(data)
                self.assertTrue(any(words in p for p in found), f"{words!r} not in {found}")

    def test_clip_faults_are_named(self):
        cases = [
            ("a loop that jumps", with_clip([0, 0.5, 1.0], (0, 0, 0), (0, 0.1, 0)),
             "the loop jumps"),
            ("a clip starting late", with_clip([0.25, 0.5, 1.0], (0, 0, 0), (0, 0, 0)),
             "starts at 0.250s"),
            ("a clip of the wrong length", with_clip([0, 0.5, 2.0], (0, 0, 0), (0, 0, 0)),
             "lasts 2.000s"),
        ]
        for label, (extra, blob), words in cases:
            with self.subTest(label):
                found = self.problems(glb(box_triangles((1.0, 2.0, 0.5)), extra, blob), RIG)
                self.assertTrue(any(words in p for p in found), f"{words!r} not in {found}")
        found = self.problems(glb(box_triangles((1.0, 2.0, 0.5))), RIG)
        self.assertIn("0 skins, not one", found)

    def test_named_points_are_found_through_their_parents(self):
        def extra(doc, _):
            # A parent turned a quarter about glTF's Y and lifted; its child 1 m along its x.
            h = 0.5 ** 0.5
            doc["nodes"] += [{"name": "Body", "translation": [0, 1, 0], "rotation": [0, h, 0, h],
                              "children": [2]},
                             {"name": "HeapPoint", "translation": [1, 0, 0]}]

        data = glb(box_triangles((1.0, 2.0, 0.5)), extra)
        # The quarter turn takes glTF +x to -z, which is Blender's +Y.
        cases = [
            ("in place", {"HeapPoint": (0, 1, 1)}, []),
            ("moved", {"HeapPoint": (0, -1, 1)}, ["1.00, 1.00), expected (0, -1, 1)"]),
            ("missing", {"SeatPoint": (0, 0, 0)}, ["no point named SeatPoint"]),
        ]
        for label, points, words in cases:
            with self.subTest(label):
                found = cm.check("fixture", data, EXPECT, None, points)
                self.assertEqual(len(found), len(words), found)
                for w in words:
                    self.assertTrue(any(w in p for p in found), f"{w!r} not in {found}")


if __name__ == "__main__":
    unittest.main()
