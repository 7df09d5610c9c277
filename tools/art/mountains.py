"""The mountains round the valley: a closed ring of low-poly peaks, pine-green slopes, grey rock
and snowy tops, far enough out that the lighting's fog fades them into the sky.

    mountains.py -- OUT.glb [SEED]

Two rows of peaks: a front row about 265-295 m from the middle (60-95 m high) and a taller back
row about 320-350 m out (85-120 m), overlapping so the ring is closed all the way round. The
origin is the ring's middle on the ground (the resort's (0, 0, 10)); nothing is nearer to it
than 200 m.
"""

import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from mathutils import Vector  # noqa: E402

SIDES = 6


def peak(rng, cx, cy, radius, height, parts):
    """One peak: a jagged cone of three rings (forest, rock, snow) round a tip."""
    lean = Vector((rng.uniform(-0.12, 0.12) * radius, rng.uniform(-0.12, 0.12) * radius, 0))
    start = rng.uniform(0, 2 * math.pi)
    rings = []
    for frac, share in ((0.0, 1.0), (0.36, 0.66), (0.64 + rng.uniform(-0.06, 0.06), 0.36)):
        ring = []
        for k in range(SIDES):
            a = start + 2 * math.pi * (k + (0.5 if len(rings) % 2 else 0.0)) / SIDES
            r = radius * share * rng.uniform(0.8, 1.15)
            z = height * frac * (rng.uniform(0.9, 1.1) if frac > 0 else 1.0)
            p = Vector((cx + r * math.cos(a), cy + r * math.sin(a), z)) + lean * frac
            ring.append(p)
        rings.append(ring)
    tip = Vector((cx, cy, height)) + lean
    cols = ["pine", "rock", "snow"]
    centre = Vector((cx, cy, height * 0.3)) + lean * 0.3
    faces = {col: [] for col in cols + ["pine_dark", "rock_dark", "snow_shade"]}
    for i in range(2):
        lo, hi = rings[i], rings[i + 1]
        off = 0 if i % 2 == 0 else 1
        for k in range(SIDES):
            a, b = lo[k], lo[(k + 1) % SIDES]
            # The upper ring is turned half a side against the lower one (i even: hi[k] sits
            # between lo[k] and lo[k+1]).
            if off == 0:
                m, m_prev = hi[k], hi[(k - 1) % SIDES]
                tris = [[a, b, m], [a, m, m_prev]]
            else:
                m, m_next = hi[k], hi[(k + 1) % SIDES]
                tris = [[a, b, m_next], [a, m_next, m]]
            shade = k % 3 == 0
            col = cols[i] if not shade else ("pine_dark" if i == 0 else "rock_dark")
            faces[col].extend(tris)
    # The snow cap: its lower edge dips below the rock ring's top (a ragged snow line).
    top = rings[2]
    for k in range(SIDES):
        col = "snow" if k % 3 else "snow_shade"
        faces[col].append([top[k], top[(k + 1) % SIDES], tip])
    for col, fs in faces.items():
        if not fs:
            continue
        out = []
        for f in fs:
            n = (f[1] - f[0]).cross(f[2] - f[0])
            mid = (f[0] + f[1] + f[2]) / 3
            out.append(f if n.dot(mid - centre) >= 0 else list(reversed(f)))
        parts.append(c.Part(out, col))


def main():
    path = c.out_path()
    args = c.script_args()
    rng = random.Random(int(args[0]) if args else 11)
    c.reset()
    parts = []
    rows = [(36, 280, 15, 60, 95, 48), (26, 330, 10, 85, 120, 58)]
    for count, dist, spread, h0, h1, rad in rows:
        phase = rng.uniform(0, 2 * math.pi)
        for k in range(count):
            a = phase + 2 * math.pi * (k + rng.uniform(-0.2, 0.2)) / count
            d = dist + rng.uniform(-spread, spread)
            h = rng.uniform(h0, h1)
            # Each peak is wide enough to overlap its neighbours along the ring.
            r = max(rad * rng.uniform(0.9, 1.2), math.pi * d / count * 1.25)
            peak(rng, d * math.cos(a), d * math.sin(a), r, h, parts)
    c.point_colors(c.mesh_object("Mountains", parts))
    c.export(path)
    c.report(path)


if __name__ == "__main__":
    main()
