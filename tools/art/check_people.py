"""Checks the people models (assets/models/person_*.glb) as the game uses them: one rig and one set
of clips shared by every look, clips that loop, boots on the ground, the walk's footfalls where
the footprints drop, the carry pose under the tray, the sit on a stool, and the size of the
build. Plain Python (no Blender):

    python3 tools/art/check_people.py [MODELS_DIR]

glTF axes: Y up, the front towards +Z, the person's left towards +X.
"""

import glob
import json
import math
import os
import struct
import sys
import unittest
from array import array

MODELS = os.environ.get("PEOPLE_MODELS_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "models")
CLIPS = {"Idle": (1.8, 2.2), "Walk": (0.6, 0.7), "CarryIdle": (1.8, 2.2),
         "CarryWalk": (0.6, 0.7), "Sit": (1.8, 2.2)}
STANDING = ("Idle", "Walk", "CarryIdle", "CarryWalk")
SEAT = 0.7  # the stool's top above the root

# ---------------------------------------------------------------------------------------------
# A small glTF reader and forward kinematics.

FORMATS = {5126: "f", 5123: "H", 5121: "B", 5125: "I"}
WIDTH = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}


class Gltf:
    def __init__(self, path):
        data = open(path, "rb").read()
        self.size = len(data)
        n = struct.unpack_from("<I", data, 12)[0]
        self.json = json.loads(data[20:20 + n])
        start = 20 + n + 8
        self.bin = data[start:start + struct.unpack_from("<I", data, 20 + n)[0]]
        self.nodes = self.json["nodes"]
        skin = self.json["skins"][0]
        self.joints = skin["joints"]
        self.joint_names = [self.nodes[j]["name"] for j in self.joints]
        self.parent = {}
        for i, node in enumerate(self.nodes):
            for c in node.get("children", []):
                self.parent[c] = i
        self.ibm_raw = self.raw(skin["inverseBindMatrices"])
        self.ibm = [self.ibm_raw_mat(k) for k in range(len(self.joints))]

    def raw(self, index):
        acc = self.json["accessors"][index]
        view = self.json["bufferViews"][acc["bufferView"]]
        width = WIDTH[acc["type"]]
        size = struct.calcsize(FORMATS[acc["componentType"]])
        off = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        return self.bin[off:off + acc["count"] * width * size]

    def read(self, index):
        acc = self.json["accessors"][index]
        width = WIDTH[acc["type"]]
        values = array(FORMATS[acc["componentType"]], self.raw(index)).tolist()
        return [values[i:i + width] for i in range(0, len(values), width)]

    def ibm_raw_mat(self, k):
        v = array("f", self.ibm_raw[k * 64:(k + 1) * 64]).tolist()
        return [[v[c * 4 + r] for c in range(4)] for r in range(4)]  # column-major to rows

    def clip(self, name):
        for a in self.json["animations"]:
            if a["name"] == name:
                return a
        return None

    def tracks(self, anim):
        """{(node, path): (times, values)}"""
        out = {}
        for ch in anim["channels"]:
            s = anim["samplers"][ch["sampler"]]
            out[(ch["target"]["node"], ch["target"]["path"])] = (
                [t[0] for t in self.read(s["input"])], self.read(s["output"]))
        return out

    def mesh(self):
        prim = self.json["meshes"][0]["primitives"][0]
        return {k: self.read(v) for k, v in prim["attributes"].items()}, prim


def sample(track, t):
    times, values = track
    if t <= times[0]:
        return values[0]
    for i in range(1, len(times)):
        if t <= times[i] + 1e-9:
            a = (t - times[i - 1]) / (times[i] - times[i - 1])
            v = [x + (y - x) * a for x, y in zip(values[i - 1], values[i])]
            if len(v) == 4:
                n = math.sqrt(sum(c * c for c in v))
                v = [c / n for c in v]
            return v
    return values[-1]


def trs(t, r, s):
    x, y, z, w = r
    m = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[m[i][0] * s[0], m[i][1] * s[1], m[i][2] * s[2], t[i]] for i in range(3)] + \
        [[0, 0, 0, 1]]


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def apply(m, p):
    return [m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3)]


def world(g, tracks, t):
    """Each node's world matrix at time t of a clip (rest values where a clip has no track)."""
    cache = {}

    def node_world(i):
        if i in cache:
            return cache[i]
        node = g.nodes[i]
        parts = []
        for path, rest in (("translation", [0, 0, 0]), ("rotation", [0, 0, 0, 1]),
                           ("scale", [1, 1, 1])):
            tr = tracks.get((i, path))
            parts.append(sample(tr, t) if tr else node.get(path, rest))
        m = trs(*parts)
        if i in g.parent:
            m = mul(node_world(g.parent[i]), m)
        cache[i] = m
        return m

    return {name: node_world(j) for name, j in zip(g.joint_names, g.joints)}, node_world


def joint_pos(g, tracks, t, name):
    w, _ = world(g, tracks, t)
    return apply(w[name], [0, 0, 0])


def times(anim_tracks):
    return next(iter(anim_tracks.values()))[0]


def load_all():
    paths = sorted(glob.glob(os.path.join(MODELS, "person_*.glb")))
    return {os.path.basename(p)[:-4]: Gltf(p) for p in paths}


PEOPLE = load_all()


def foot_vertices(g, side):
    attrs, _ = g.mesh()
    k = g.joint_names.index(f"Foot.{side}")
    return [p for p, j, w in zip(attrs["POSITION"], attrs["JOINTS_0"], attrs["WEIGHTS_0"])
            if j[0] == k and w[0] > 0.99]


def lowest_sole(g, tracks, t, feet):
    w, _ = world(g, tracks, t)
    low = 1e9
    for side, verts in feet.items():
        k = g.joint_names.index(f"Foot.{side}")
        m = mul(w[f"Foot.{side}"], g.ibm[k])
        for v in verts:
            low = min(low, apply(m, v)[1])
    return low


# ---------------------------------------------------------------------------------------------


# The twins of a look, and those its own model poses (without clips of their own).
TWINS = ("_far", "_distant", "_shadow", "_distant_shadow")
POSED = ("_distant", "_shadow", "_distant_shadow")


def twin_of(name):
    """"far", "distant", "shadow" or "distant_shadow" for a look's twin, "" for a look."""
    for twin in sorted(TWINS, key=len, reverse=True):
        if name.endswith(twin):
            return twin[1:]
    return ""


class PeopleTest(unittest.TestCase):
    def test_the_player_and_six_customers_are_built(self):
        names = set(PEOPLE)
        self.assertIn("person_player", names)
        self.assertTrue({f"person_{c}" for c in "abcdef"} <= names, sorted(names))
        # Each with its far, distant, shadow and distant shadow twins on the same rig (checked
        # with the others below).
        looks = {n for n in names if not n.endswith(TWINS)}
        self.assertTrue({f"{n}{twin}" for n in looks for twin in TWINS} <= names)

    def test_every_look_shares_the_rig_and_the_clips_exactly(self):
        base = PEOPLE["person_player"]
        for name, g in PEOPLE.items():
            with self.subTest(name):
                self.assertEqual(g.joint_names, base.joint_names)
                self.assertEqual(g.ibm_raw, base.ibm_raw)
                for a, b in zip(g.joints, base.joints):
                    for key in ("translation", "rotation", "scale"):
                        self.assertEqual(g.nodes[a].get(key), base.nodes[b].get(key))
                if name.endswith(POSED):
                    continue  # posed by its look's model, so it carries no clips
                for clip in CLIPS:
                    ta, tb = g.tracks(g.clip(clip)), base.tracks(base.clip(clip))
                    self.assertEqual(ta, tb, clip)

    def test_clips_are_named_keyed_on_every_joint_and_loop(self):
        for name, g in PEOPLE.items():
            anims = {a["name"] for a in g.json.get("animations", [])}
            self.assertEqual(anims, set() if name.endswith(POSED) else set(CLIPS), name)
            if name.endswith(POSED):
                continue
            for clip, (lo, hi) in CLIPS.items():
                with self.subTest(name=name, clip=clip):
                    tracks = g.tracks(g.clip(clip))
                    for j in g.joints:
                        for path in ("translation", "rotation", "scale"):
                            self.assertIn((j, path), tracks, g.nodes[j]["name"])
                    ts = times(tracks)
                    self.assertAlmostEqual(ts[0], 0.0)
                    self.assertTrue(lo <= ts[-1] <= hi, ts[-1])
                    for (node, path), (_, values) in tracks.items():
                        for a, b in zip(values[0], values[-1]):
                            self.assertAlmostEqual(a, b, places=4,
                                                   msg=f"{g.nodes[node]['name']} {path}")

    def test_standing_clips_keep_the_boots_on_the_ground(self):
        g = PEOPLE["person_player"]
        feet = {s: foot_vertices(g, s) for s in ("L", "R")}
        self.assertTrue(all(feet.values()))
        for clip in STANDING:
            tracks = g.tracks(g.clip(clip))
            for t in times(tracks):
                with self.subTest(clip=clip, t=t):
                    self.assertAlmostEqual(lowest_sole(g, tracks, t, feet), 0.0, delta=0.01)

    def test_walk_lands_the_left_boot_at_the_start_and_the_right_at_the_middle(self):
        g = PEOPLE["person_player"]
        for clip in ("Walk", "CarryWalk"):
            tracks = g.tracks(g.clip(clip))
            ts = times(tracks)
            length = ts[-1]
            heights = {s: [joint_pos(g, tracks, t, f"Foot.{s}")[1] for t in ts]
                       for s in ("L", "R")}
            for frac, down, up in ((0.0, "L", "R"), (0.5, "R", "L")):
                with self.subTest(clip=clip, landing=down):
                    t = frac * length
                    d = joint_pos(g, tracks, t, f"Foot.{down}")
                    u = joint_pos(g, tracks, t, f"Foot.{up}")
                    # The landing boot is out in front, as low as it gets in the stride.
                    self.assertGreater(d[2] - u[2], 0.25)
                    self.assertLess(d[1], min(heights[down]) + 0.01)
                    self.assertGreater(u[1], d[1])
                    if clip == "Walk":
                        # The arm on the landing boot's side swings back, the other forward.
                        hd = joint_pos(g, tracks, t, f"Hand.{down}")
                        hu = joint_pos(g, tracks, t, f"Hand.{up}")
                        self.assertGreater(hu[2] - hd[2], 0.2)

    def test_carry_holds_both_mittens_in_front_of_the_chest(self):
        g = PEOPLE["person_player"]
        for clip in ("CarryIdle", "CarryWalk"):
            tracks = g.tracks(g.clip(clip))
            for t in times(tracks):
                for side in ("L", "R"):
                    with self.subTest(clip=clip, t=t, side=side):
                        x, y, z = joint_pos(g, tracks, t, f"Hand.{side}")
                        self.assertTrue(1.0 <= y <= 1.25, y)  # under the tray at 1.25
                        self.assertTrue(0.25 <= z <= 0.6, z)  # in front of the coat
                        self.assertGreater(x if side == "L" else -x, 0.12)

    def test_sit_rests_on_the_stool_with_the_thighs_forward(self):
        g = PEOPLE["person_player"]
        attrs, _ = g.mesh()
        tracks = g.tracks(g.clip("Sit"))
        hips = g.joint_names.index("Hips")
        body = [p for p, j, w in zip(attrs["POSITION"], attrs["JOINTS_0"], attrs["WEIGHTS_0"])
                if j[0] == hips and w[0] > 0.99]
        for t in times(tracks):
            with self.subTest(t=t):
                w, _ = world(g, tracks, t)
                m = mul(w["Hips"], g.ibm[hips])
                bottom = min(apply(m, v)[1] for v in body)
                self.assertAlmostEqual(bottom, SEAT, delta=0.04)
                for side in ("L", "R"):
                    hip = joint_pos(g, tracks, t, f"Thigh.{side}")
                    knee = joint_pos(g, tracks, t, f"Shin.{side}")
                    ankle = joint_pos(g, tracks, t, f"Foot.{side}")
                    self.assertGreater(knee[2] - hip[2], 0.15)
                    self.assertLess(abs(knee[1] - hip[1]), 0.08)
                    self.assertLess(ankle[1], knee[1] - 0.12)  # the shins hang

    def test_build_size_colours_and_origin(self):
        for name, g in PEOPLE.items():
            with self.subTest(name):
                attrs, prim = g.mesh()
                ys = [p[1] for p in attrs["POSITION"]]
                self.assertAlmostEqual(min(ys), 0.0, delta=0.01)
                twin = twin_of(name)
                # A twin's rounder parts have fewer rings: its hat may end a little lower.
                lowest = {"far": 1.88, "distant": 1.8, "shadow": 1.8,
                          "distant_shadow": 1.7}.get(twin, 1.9)
                self.assertTrue(lowest <= max(ys) <= 2.06, max(ys))
                xs = [p[0] for p in attrs["POSITION"]]
                self.assertAlmostEqual(max(xs) + min(xs), 0.0, delta=0.05)
                tris = len(g.read(prim["indices"])) // 3
                # A far twin has a third of the segments and none of the smallest things, a
                # quarter of the triangles; the shadow's is the outline alone, the distant one's
                # that with the hair and the scarf in fewer segments still.
                lo, hi = {"far": (450, 1000), "distant": (150, 300), "shadow": (150, 400),
                          "distant_shadow": (40, 100)}.get(twin, (1500, 3000))
                self.assertTrue(lo <= tris <= hi, tris)
                self.assertLess(g.size, 300 * 1024)
                if twin in ("shadow", "distant_shadow"):
                    continue  # its colours are never seen
                # The face, coat, hat, boots... each in its own colour (the distant twin's: skin,
                # hair, hat, scarf, coat, mittens, trousers and boots).
                colours = {tuple(c) for c in attrs["COLOR_0"]}
                self.assertGreaterEqual(len(colours), 7 if twin == "distant" else 10)


if __name__ == "__main__":
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        os.environ["PEOPLE_MODELS_DIR"] = sys.argv.pop(1)
        MODELS = os.environ["PEOPLE_MODELS_DIR"]
        PEOPLE = load_all()
    unittest.main()
