"""The coffee shop's furniture and the things that are carried and paid: a café table and stool,
a takeaway cup, the player's tray, a ski kit, a bundle of banknotes, a coin and a snow chunk.

    blender -b -t 1 --factory-startup --python tools/art/cafe.py -- OUT.glb KIND

KIND is table, stool, cup, tray, ski_kit, money, coin or snow_chunk. Origins are at the base
centre, except the money bundle's and the coin's, which sit at their centres as the game's
templates do (they spin and scale about it).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from mathutils import Vector  # noqa: E402


def table():
    """A round table: a 1.6 m top at 1.05-1.11 m on one leg with a cross foot."""
    parts = [
        c.cylinder(0.8, 0.06, "wood", n=16, pos=(0, 0, 1.05), smooth=False),
        c.cylinder(0.74, 0.012, "wood_light", n=16, pos=(0, 0, 1.108), smooth=False),
        c.cylinder(0.09, 1.0, "wood_dark", n=8, pos=(0, 0, 0.05)),
        c.cylinder(0.16, 0.08, "wood_dark", n=8, pos=(0, 0, 0.97), smooth=False),
    ]
    for a in (0, 90):
        parts.append(c.box((0.9, 0.1, 0.07), "wood_dark", pos=(0, 0, 0.035), rot=(0, 0, a),
                           bevel=0.03))
    # A red runner across the top (the cups stand on the middle).
    parts.append(c.box((1.2, 0.3, 0.01), "red", pos=(0, 0.3, 1.118)))
    return parts


def stool():
    """A stool: a cushioned seat 0.7 m across with its top at 0.7 m, on three splayed legs."""
    parts = [
        c.cylinder(0.35, 0.08, "wood", n=12, pos=(0, 0, 0.56), smooth=False),
        c.cylinder(0.33, 0.06, "coral", n=12, pos=(0, 0, 0.64), smooth=False, top_scale=0.92),
        c.cylinder(0.16, 0.005, "red", n=12, pos=(0, 0, 0.7), smooth=False),
    ]
    for i in range(3):
        a = 2 * math.pi * i / 3 + math.pi / 2
        x, y = 0.22 * math.cos(a), 0.22 * math.sin(a)
        parts.append(c.box((0.06, 0.06, 0.6), "wood_dark", pos=(x, y, 0.29),
                           rot=(math.degrees(math.sin(a)) * -0.12,
                                math.degrees(math.cos(a)) * 0.12, 0)))
    parts.append(c.cylinder(0.19, 0.03, "wood_dark", n=12, pos=(0, 0, 0.2), smooth=False,
                            caps=False))
    return parts


def tube(r_out, r_in, h, col, n=14, pos=(0, 0, 0)):
    """A short open tube standing on `pos`: outer and inner walls and a top ring (a cup's rim)."""
    outer = c.circle(r_out, n)
    inner = c.circle(r_in, n)
    x, y, z = pos
    lo = [Vector((px + x, py + y, z)) for px, py in outer]
    hi = [Vector((px + x, py + y, z + h)) for px, py in outer]
    ilo = [Vector((px + x, py + y, z)) for px, py in inner]
    ihi = [Vector((px + x, py + y, z + h)) for px, py in inner]
    faces = []
    for i in range(n):
        j = (i + 1) % n
        faces.append([lo[i], lo[j], hi[j], hi[i]])
        faces.append([ilo[j], ilo[i], ihi[i], ihi[j]])
        faces.append([hi[i], hi[j], ihi[j], ihi[i]])
    return c.Part(faces, col)


def cup():
    """A takeaway cup 0.32 m across and 0.4 m high: a sleeve, a rolled rim, coffee with foam."""
    return [
        c.cylinder(0.13, 0.37, "paper", n=14, smooth=True, top_scale=0.157 / 0.13),
        c.cylinder(0.147, 0.14, "coral", n=14, pos=(0, 0, 0.14), smooth=False,
                   top_scale=0.154 / 0.147),
        tube(0.162, 0.145, 0.03, "white", pos=(0, 0, 0.37)),
        c.cylinder(0.15, 0.015, "coffee", n=14, pos=(0, 0, 0.37), smooth=False),
        c.sphere(0.07, "cream", pos=(0.02, -0.02, 0.385), scale=(1, 1, 0.12), rings=2,
                 segments=8, z_min=0.0),
    ]


def tray():
    """A 0.9 x 0.7 m wooden tray: a board with a low rim and two handle cut-outs' bars."""
    w, d = 0.9, 0.7
    parts = [c.box((w - 0.04, d - 0.04, 0.03), "wood_light", pos=(0, 0, 0.015))]
    for y in (-d / 2 + 0.025, d / 2 - 0.025):
        parts.append(c.box((w, 0.05, 0.07), "wood", pos=(0, y, 0.035)))
    for x in (-w / 2 + 0.025, w / 2 - 0.025):
        parts.append(c.box((0.05, d - 0.1, 0.09), "wood", pos=(x, 0, 0.045)))
        parts.append(c.box((0.055, 0.22, 0.03), "wood_dark", pos=(x, 0, 0.075)))
    return parts


def ski_kit():
    """A pair of 1.6 m skis side by side (tips up at the front, -Y) with two poles laid on them."""
    parts = []
    for x, col in ((-0.12, "red"), (0.12, "red")):
        parts.append(c.box((0.11, 1.4, 0.04), col, pos=(x, 0.1, 0.02)))
        parts.append(c.box((0.11, 0.22, 0.04), col, pos=(x, -0.68, 0.06), rot=(-25, 0, 0)))
        parts.append(c.box((0.115, 1.1, 0.012), "white", pos=(x, 0.1, 0.045)))
        parts.append(c.box((0.1, 0.22, 0.07), "navy", pos=(x, 0.2, 0.075), bevel=0.02))
    for x in (-0.06, 0.06):
        parts.append(c.cylinder(0.018, 1.3, "metal_dark", n=6, pos=(x, -0.55, 0.13),
                                rot=(-90, 0, 0), smooth=False))
        parts.append(c.cylinder(0.06, 0.015, "yellow", n=8, pos=(x, 0.55, 0.13),
                                rot=(-90, 0, 0), smooth=False))
        parts.append(c.cylinder(0.03, 0.14, "navy", n=6, pos=(x, -0.69, 0.13), rot=(-90, 0, 0),
                                smooth=False))
    return parts


def money():
    """A bundle of banknotes 0.32 x 0.18 m and 0.15 m thick, centred on its origin, with a
    paper band round its middle."""
    h = 0.15
    parts = []
    layers = 4
    for i in range(layers):
        z = -h / 2 + h / layers * (i + 0.5)
        parts.append(c.box((0.32, 0.18, h / layers - 0.006), "money" if i % 2 else "money_dark",
                           pos=(0.004 * (i % 2) - 0.002, 0.003 * ((i + 1) % 2), z),
                           rot=(0, 0, 1.5 * (i % 2) - 0.75)))
    parts.append(c.box((0.07, 0.186, h + 0.006), "paper", pos=(0, 0, 0)))
    parts.append(c.box((0.03, 0.19, h + 0.008), "mustard", pos=(0, 0, 0)))
    # The top note's emblem: a pale oval.
    parts.append(c.cylinder(0.04, 0.004, "money_dark", n=8, pos=(0.1, 0, h / 2), smooth=False))
    parts.append(c.cylinder(0.04, 0.004, "money_dark", n=8, pos=(-0.1, 0, h / 2), smooth=False))
    return parts


def coin():
    """A gold coin 0.6 m across and 0.06 m thick, standing upright facing -Y, centred on its
    origin, with a raised rim and a star on each face."""
    parts = [
        c.cylinder(0.3, 0.06, "gold_dark", n=20, pos=(0, 0.03, 0), rot=(90, 0, 0), smooth=False),
        c.cylinder(0.25, 0.07, "gold", n=20, pos=(0, 0.035, 0), rot=(90, 0, 0), smooth=False),
    ]
    star = []
    for i in range(10):
        a = math.pi / 2 + math.pi * i / 5
        r = 0.15 if i % 2 == 0 else 0.065
        star.append((r * math.cos(a), r * math.sin(a)))
    for y, rot in ((-0.035, (90, 0, 0)), (0.035, (-90, 0, 0))):
        # A star standing proud of each face (the prism's local Z points out of the face).
        part = c.prism(star, 0, 0.012, "yellow", rot=rot, pos=(0, y, 0))
        parts.append(part)
    return parts


def snow_chunk():
    """A lumpy block of snow about 0.8 x 0.7 m and 0.5 m high, its flat foot on the origin."""
    return [
        c.lumpy_sphere(0.5, "snow", pos=(0, 0, 0.11), scale=(0.8, 0.7, 0.75), rings=4,
                       segments=8, amp=0.16, seed=12, z_min=-0.3, smooth=False),
        c.lumpy_sphere(0.22, "snow_shade", pos=(0.2, -0.12, 0.34), scale=(1, 0.9, 0.8),
                       rings=3, segments=6, amp=0.2, seed=14, z_min=-0.2, smooth=False),
        c.lumpy_sphere(0.18, "ice", pos=(-0.22, 0.15, 0.3), rings=3, segments=6, amp=0.2,
                       seed=15, z_min=-0.2, smooth=False),
    ]


def main():
    out = c.out_path()
    kind = sys.argv[sys.argv.index("--") + 2]
    c.reset()
    build = {"table": table, "stool": stool, "cup": cup, "tray": tray, "ski_kit": ski_kit,
             "money": money, "coin": coin, "snow_chunk": snow_chunk}[kind]
    name = "".join(w.capitalize() for w in kind.split("_"))
    c.point_colors(c.mesh_object(name, build()))
    c.export(out)
    c.report(out)


main()
