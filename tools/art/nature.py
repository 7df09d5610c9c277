"""Trees and rocks around the resort: snowy pines in three shapes and two snow-capped rocks.

    blender -b -t 1 --factory-startup --python tools/art/nature.py -- \
        OUT.glb KIND VARIANT [far|distant]

KIND pine (VARIANT a: tall and slim, b: round and full, c: small) or rock (a: one boulder,
b: a pair). Origins are at the base: a pine's at its trunk's foot. `far` makes a pine's
lower-detail twin, for the distance and the sun's shadow map: the same tiers with five
branches a round instead of nine, no undersides, each tier's snow one cone over it instead of
a band, and no snow at the foot. `distant` makes a rock's plainest twin, for where it is a
dozen or two pixels across: the same lumps and snow caps in their seven segments but one or
two rings each instead of four, the stone stopping under its cap and left open on the ground,
where nothing sees it.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402


def tier(r, h, z, col, points=9, jag=0.8, twist=0.0, under=True):
    """A cone of branches: a star-shaped rim (branch tips and gaps) rising to a tip, closed
    underneath unless `under` is false."""
    ring = []
    for i in range(points * 2):
        a = twist + math.pi * i / points
        rr = r if i % 2 == 0 else r * jag
        ring.append(Vector((rr * math.cos(a), rr * math.sin(a), z - (0.08 * r if i % 2 == 0 else 0))))
    tip = Vector((0, 0, z + h))
    centre = Vector((0, 0, z + 0.1 * h))
    n = len(ring)
    faces = [[ring[i], ring[(i + 1) % n], tip] for i in range(n)]
    if under:
        faces += [[centre, ring[(i + 1) % n], ring[i]] for i in range(n)]
    return c.Part(faces, col)


def snow_band(r, h, z, top, bottom, points=9, twist=0.0):
    """Snow lying on a tier between `top` and `bottom` (shares of the way from its tip to its
    rim): the cone's surface a little proud of it, the lower edge dripping unevenly, so the
    green branch tips show below it."""
    n = points * 2
    up, low = [], []
    for i in range(n):
        a = twist + math.pi * i / points
        d = bottom * (1.0 + (0.12 if i % 3 == 0 else (-0.1 if i % 2 else 0.0)))
        jag = 1.0 if i % 2 == 0 else 0.85
        for share, out in ((top, up), (min(d, 0.97), low)):
            rr = r * share * 1.06 * (jag if out is low else 1.0)
            out.append(Vector((rr * math.cos(a), rr * math.sin(a), z + h * (1 - share) + 0.03)))
    faces = [[low[i], low[(i + 1) % n], up[(i + 1) % n], up[i]] for i in range(n)]
    faces.append(list(up))  # inside the tier, seen only where the band ends at its tip
    return c.Part(faces, "snow")


def snow_cap(r, h, z, bottom, points=5, twist=0.0):
    """The far twin's snow on a tier: one cone a little proud of it from its tip down to
    `bottom` (a share of the way to its rim), the lower edge dripping as a band's does; half the
    triangles of a band, whose top the tier above hides anyway."""
    n = points * 2
    low = []
    for i in range(n):
        a = twist + math.pi * i / points
        d = min(bottom * (1.0 + (0.12 if i % 3 == 0 else (-0.1 if i % 2 else 0.0))), 0.97)
        rr = r * d * 1.06 * (1.0 if i % 2 == 0 else 0.85)
        low.append(Vector((rr * math.cos(a), rr * math.sin(a), z + h * (1 - d) + 0.03)))
    tip = Vector((0, 0, z + h + 0.03))
    return c.Part([[low[i], low[(i + 1) % n], tip] for i in range(n)], "snow")


PINES = {
    # height, base radius of the crown, tiers, trunk height, colour of alternate tiers
    "a": (6.0, 1.45, 4, 1.1),
    "b": (5.0, 1.9, 3, 0.8),
    "c": (3.2, 1.05, 3, 0.6),
}


def pine(variant, far=False):
    height, radius, tiers, trunk = PINES[variant]
    points = 5 if far else 9
    parts = [c.cylinder(0.22 if variant != "c" else 0.16, trunk + 0.4, "wood_dark",
                        n=5 if far else 7, smooth=False, top_scale=0.7, caps=not far)]
    crown = height - trunk
    # Tiers overlap: each starts below the previous one's top, smaller and higher up.
    z = trunk
    for i in range(tiers):
        f = i / tiers
        r = radius * (1 - 0.62 * f) if variant != "b" else radius * (1 - 0.55 * f ** 1.2)
        h = crown * (0.52 if variant != "a" else 0.42) * (1 - 0.25 * f)
        if i == tiers - 1:
            h = height - z
        twist = 0.35 * i
        col = "pine" if i % 2 == 0 else "pine_dark"
        parts.append(tier(r, h, z, col, points=points, twist=twist, under=not far))
        if far:
            parts.append(snow_cap(r, h, z, 0.8 if i < tiers - 1 else 0.55, points, twist))
        elif i < tiers - 1:
            parts.append(snow_band(r, h, z, 0.5, 0.8, points=points, twist=twist))
        else:
            parts.append(snow_band(r, h, z, 0.04, 0.55, points=points, twist=twist))
        z += h * (0.55 if variant != "b" else 0.5)
    if far:
        return parts
    # A little snow at the foot of the trunk.
    parts.append(c.lumpy_sphere(0.55 if variant != "c" else 0.4, "snow", scale=(1, 1, 0.25),
                                rings=3, segments=10, amp=0.15, seed=2, z_min=0.0))
    return parts


def rock(r, pos, scale, seed, snow_from=0.55):
    stone = c.lumpy_sphere(r, "stone_dark", pos=pos, scale=scale, rings=4, segments=7, amp=0.18,
                           seed=seed, z_min=-0.35, smooth=False)
    cap = c.lumpy_sphere(r * 1.04, "snow", pos=pos, scale=scale, rings=4, segments=7, amp=0.18,
                         seed=seed, z_min=snow_from, smooth=False)
    return [stone, cap]


def lumpy_rings(r, lats, col, n, amp, seed, pos, scale, top_z=None):
    """A lump of common.lumpy_sphere's surface through rings at `lats` (degrees, bottom to
    top; 90 closes it at the top) in `n` segments: the same swells and dips as the full lump of
    that seed, at fewer points. The bottom ring stays flat on its cut as a dome's does, and the
    top one, with `top_z`, flat at that height (both before `scale`)."""
    rings = []
    for i, lat in enumerate(lats):
        a = math.radians(lat)
        ring = []
        for j in range(1 if lat == 90 else n):
            lon = 2 * math.pi * j / n
            k = 1 + amp * c.wobble(seed, lon, a) * (0.3 if a > 1.3 else 1.0)
            z = r * math.sin(a) * (1.0 if i == 0 else k)
            if i == len(lats) - 1 and top_z is not None:
                z = top_z
            ring.append(Vector((r * math.cos(a) * math.cos(lon) * k,
                                r * math.cos(a) * math.sin(lon) * k, z)))
        rings.append(ring)
    faces = []
    for lo, hi in zip(rings, rings[1:]):
        for j in range(n):
            nxt = (j + 1) % n
            if len(hi) == 1:
                faces.append([lo[j], lo[nxt], hi[0]])
            else:
                faces.append([lo[j], lo[nxt], hi[nxt], hi[j]])
    m = Matrix.Translation(Vector(pos)) @ Matrix.Diagonal(Vector(tuple(scale) + (1,)))
    return c.Part(faces, col).transformed(m)


def rock_distant(r, pos, scale, seed, snow_from=0.55, small=False):
    """A rock's plainest twin, on the full one's seven segments (a lump's corners are where its
    width is): its stone from the ground up to under the snow, through the full stone's widest
    ring, and the cap over it through the full cap's middle ring. A small rock keeps neither:
    one band of stone under a point of snow."""
    cut = math.degrees(math.asin(-0.35))
    snow = math.degrees(math.asin(snow_from))
    # The full lumps have four rings each, evenly from the cut up to the top.
    widest, cap_middle = cut + (90 - cut) / 4, snow + (90 - snow) / 2
    stone = (cut, snow) if small else (cut, widest, snow)
    cap = (snow, 90) if small else (snow, cap_middle, 90)
    # The stone's top ring lies flat level with the cap's rim, just inside it.
    return [lumpy_rings(r, stone, "stone_dark", 7, 0.18, seed, pos, scale,
                        top_z=r * 1.04 * snow_from),
            lumpy_rings(r * 1.04, cap, "snow", 7, 0.18, seed, pos, scale)]


def rocks_distant(variant):
    """The rocks as rocks() places them."""
    if variant == "a":
        parts = rock_distant(1.0, (0, 0, 0.35), (0.95, 0.8, 1.0), 4)
        parts += rock_distant(0.35, (0.85, -0.35, 0.35 * 0.35 * 0.8), (1.0, 0.9, 0.9), 9,
                              snow_from=0.6, small=True)
        return parts
    parts = rock_distant(0.7, (-0.3, 0.1, 0.35 * 0.7 * 1.0), (1.0, 0.85, 1.0), 6)
    parts += rock_distant(0.5, (0.5, -0.15, 0.35 * 0.5 * 0.9), (1.0, 0.9, 0.9), 11,
                          snow_from=0.5, small=True)
    return parts


def rocks(variant):
    # A dome cut at -0.35 of its radius: lift it so its flat foot sits on the ground.
    if variant == "a":
        r, sc = 1.0, (0.95, 0.8, 1.0)
        parts = rock(r, (0, 0, 0.35 * r * sc[2]), sc, 4)
        parts += rock(0.35, (0.85, -0.35, 0.35 * 0.35 * 0.8), (1.0, 0.9, 0.9), 9, snow_from=0.6)
        return parts
    parts = rock(0.7, (-0.3, 0.1, 0.35 * 0.7 * 1.0), (1.0, 0.85, 1.0), 6)
    parts += rock(0.5, (0.5, -0.15, 0.35 * 0.5 * 0.9), (1.0, 0.9, 0.9), 11, snow_from=0.5)
    return parts


def main():
    out = c.out_path()
    args = sys.argv[sys.argv.index("--") + 2:]
    kind, variant = args[:2]
    far = args[2:3] == ["far"]
    distant = args[2:3] == ["distant"]
    if distant and kind != "rock":
        raise SystemExit(f"{kind} has no distant twin")
    c.reset()
    if kind == "pine":
        parts = pine(variant, far)
    else:
        parts = rocks_distant(variant) if distant else rocks(variant)
    name = {"pine": "Pine", "rock": "Rock"}[kind]
    c.point_colors(c.mesh_object(name, parts))
    c.export(out)
    c.report(out)


main()
