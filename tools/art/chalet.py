"""The resort's shop chalets: a timber-framed house with its gable to the front, a snowed-in roof
with a soft overhang, lit windows, a door and a sign on the gable.

    chalet.py -- OUT.glb coffee   the coffee shop: 10 x 6 m, walls 4.5 m, red roof, a striped
                                  awning over the serving window, a round sign with a cup, a
                                  brick chimney and snowy bushes
    chalet.py -- OUT.glb ski      the ski-kit shop: 12 x 6 m, walls 4.5 m, blue roof, log walls,
                                  a rack of skis by the door and a sign with crossed skis

The origin is at the middle of the ground floor's footprint; the front (door, sign) faces -Y.
Named points: "Door" (the doorstep's middle, on the ground), and for the ski shop "Rack" (the
ski rack's base, by the front wall).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from mathutils import Vector  # noqa: E402

VARIANTS = {
    "coffee": dict(width=10.0, depth=6.0, wall=4.5, rise=2.8, roof="roof_red", walls="wall",
                   frame="wood_dark", trim="white", door_x=3.0, chimney=True, logs=False),
    "ski": dict(width=12.0, depth=6.0, wall=4.5, rise=3.0, roof="roof_blue", walls="wood_light",
                frame="wood_dark", trim="cream", door_x=1.2, chimney=True, logs=True),
}

OVERHANG = 0.5      # roof past the walls, at the eaves and the gables
ROOF_T = 0.22       # roof board thickness
SNOW_T = 0.38       # snow on the roof
PLINTH = 0.35       # stone base


def slab(x0, z0, x1, z1, y0, y1, t, col):
    """A sloping board from the edge (x0, z0) to (x1, z1) (eave to ridge), y0..y1 deep, `t`
    thick above that line."""
    dx, dz = x1 - x0, z1 - z0
    ln = math.hypot(dx, dz)
    nx, nz = -dz / ln, dx / ln
    if nz < 0:
        nx, nz = -nx, -nz
    a = [Vector((x0, y0, z0)), Vector((x1, y0, z1)), Vector((x1, y1, z1)), Vector((x0, y1, z0))]
    b = [v + Vector((nx * t, 0, nz * t)) for v in a]
    faces = [[a[0], a[3], a[2], a[1]], [b[0], b[1], b[2], b[3]], [a[0], a[1], b[1], b[0]],
             [a[3], b[3], b[2], a[2]], [a[0], b[0], b[3], a[3]], [a[1], a[2], b[2], b[1]]]
    # Wind every face outwards whichever way the slope runs.
    centre = sum(a + b, Vector()) / 8
    out = []
    for f in faces:
        n = (f[1] - f[0]).cross(f[2] - f[0])
        mid = sum(f, Vector()) / len(f)
        out.append(f if n.dot(mid - centre) >= 0 else list(reversed(f)))
    return c.Part(out, col)


def roll(length, r, col, pos, axis="y", n=8):
    """A soft snow roll (a cylinder on its side) centred on pos."""
    if axis == "y":
        return c.cylinder(r, length, col, n=n, pos=(pos[0], pos[1] + length / 2, pos[2]),
                          rot=(90, 0, 0))
    return c.cylinder(r, length, col, n=n, pos=(pos[0] - length / 2, pos[1], pos[2]),
                      rot=(0, 90, 0))


def window(x, y, z, w, h, facing, frame, parts, shutters=None):
    """A lit window on the wall plane y (facing -Y) or x (facing ±X) with a frame, a cross
    and a snowy sill."""
    t = 0.06
    if facing in ("-y", "+y"):
        s = -1 if facing == "-y" else 1
        parts.append(c.box((w + 0.24, t, h + 0.24), frame, pos=(x, y + s * 0.02, z)))
        parts.append(c.box((w, t, h), "window_lit", pos=(x, y + s * 0.05, z)))
        parts.append(c.box((0.07, t, h), frame, pos=(x, y + s * 0.08, z)))
        parts.append(c.box((w, t, 0.07), frame, pos=(x, y + s * 0.08, z)))
        parts.append(c.box((w + 0.4, 0.22, 0.1), "wood", pos=(x, y + s * 0.11, z - h / 2 - 0.1)))
        parts.append(c.box((w + 0.36, 0.2, 0.08), "snow", pos=(x, y + s * 0.12, z - h / 2 - 0.02),
                           bevel=0.06))
        if shutters:
            for sx in (-1, 1):
                parts.append(c.box((w * 0.42, 0.06, h + 0.1), shutters,
                                   pos=(x + sx * (w / 2 + w * 0.21 + 0.14), y + s * 0.04, z)))
    else:
        s = -1 if facing == "-x" else 1
        parts.append(c.box((t, w + 0.24, h + 0.24), frame, pos=(x + s * 0.02, y, z)))
        parts.append(c.box((t, w, h), "window_lit", pos=(x + s * 0.05, y, z)))
        parts.append(c.box((t, 0.07, h), frame, pos=(x + s * 0.08, y, z)))
        parts.append(c.box((t, w, 0.07), frame, pos=(x + s * 0.08, y, z)))
        parts.append(c.box((0.22, w + 0.4, 0.1), "wood", pos=(x + s * 0.11, y, z - h / 2 - 0.1)))
        parts.append(c.box((0.2, w + 0.36, 0.08), "snow", pos=(x + s * 0.12, y, z - h / 2 - 0.02)))
        if shutters:
            for sy in (-1, 1):
                parts.append(c.box((0.06, w * 0.42, h + 0.1), shutters,
                                   pos=(x + s * 0.04, y + sy * (w / 2 + w * 0.21 + 0.14), z)))


def bush(x, y, r, parts):
    r *= 1.4
    parts.append(c.sphere(r, "pine", pos=(x, y, 0), scale=(1, 1, 0.8), rings=4, segments=8,
                          z_min=0.0, smooth=False))
    parts.append(c.sphere(r * 0.82, "snow", pos=(x, y, r * 0.38), scale=(1, 1, 0.6), rings=3,
                          segments=8, z_min=0.0, smooth=False))


def house(v):
    W, D, H, R = v["width"], v["depth"], v["wall"], v["rise"]
    hw, hd = W / 2, D / 2
    parts = []
    # Stone plinth and walls.
    parts.append(c.box((W + 0.3, D + 0.3, PLINTH), "stone", pos=(0, 0, PLINTH / 2)))
    parts.append(c.box((W, D, H - PLINTH), v["walls"], pos=(0, 0, PLINTH + (H - PLINTH) / 2)))
    # The roof's underside meets the wall tops; the gables reach up to it.
    slope = R / (hw + OVERHANG)
    eave_z = H - slope * OVERHANG
    ridge_z = eave_z + R
    parts.append(c.gable_wall(W, H, ridge_z, v["walls"], -hd, facing=-1))
    parts.append(c.gable_wall(W, H, ridge_z, v["walls"], hd, facing=1))
    if v["logs"]:
        # Log courses: darker lines round the walls.
        z = PLINTH + 0.45
        while z < H - 0.1:
            parts.append(c.box((W + 0.04, 0.05, 0.07), "wood", pos=(0, -hd - 0.01, z)))
            parts.append(c.box((W + 0.04, 0.05, 0.07), "wood", pos=(0, hd + 0.01, z)))
            parts.append(c.box((0.05, D + 0.04, 0.07), "wood", pos=(-hw - 0.01, 0, z)))
            parts.append(c.box((0.05, D + 0.04, 0.07), "wood", pos=(hw + 0.01, 0, z)))
            z += 0.5
    # Timber frame: corner posts, the gable beam, a sill beam and braces on the front.
    fr = v["frame"]
    for sx in (-1, 1):
        for sy in (-1, 1):
            parts.append(c.box((0.3, 0.3, H - PLINTH), fr,
                               pos=(sx * (hw - 0.1), sy * (hd - 0.1), PLINTH + (H - PLINTH) / 2)))
    for sy in (-1, 1):
        parts.append(c.box((W + 0.1, 0.16, 0.24), fr, pos=(0, sy * (hd + 0.04), H - 0.05)))
        parts.append(c.box((W + 0.1, 0.14, 0.16), fr, pos=(0, sy * (hd + 0.03), PLINTH + 0.08)))
    for sx in (-1, 1):
        parts.append(c.box((0.14, D + 0.1, 0.24), fr, pos=(sx * (hw + 0.04), 0, H - 0.05)))
    # Barge boards along the gables' roof edges (a thin dark line under the roof).
    for sy in (-1, 1):
        for sx in (-1, 1):
            parts.append(slab(sx * (hw + OVERHANG), eave_z - 0.16, 0, ridge_z - 0.16,
                              sy * (hd + OVERHANG) - 0.09, sy * (hd + OVERHANG) + 0.09, 0.16,
                              fr))
    # Roof boards and snow on them; the snow stops a little short of the gables' ends so a line
    # of the roof shows, and rolls over the eaves.
    y0, y1 = -hd - OVERHANG, hd + OVERHANG
    for sx in (-1, 1):
        parts.append(slab(sx * (hw + OVERHANG), eave_z, 0, ridge_z, y0, y1, ROOF_T, v["roof"]))
        lift = ROOF_T / math.cos(math.atan(slope))
        parts.append(slab(sx * (hw + OVERHANG + 0.05), eave_z + lift - 0.02, 0, ridge_z + lift,
                          y0 + 0.08, y1 - 0.08, SNOW_T, "snow"))
        parts.append(roll(D + 2 * OVERHANG - 0.2, 0.24, "snow",
                          (sx * (hw + OVERHANG + 0.02), 0, eave_z + 0.12)))
        # A few icicle-like drips of snow under the eaves.
        for k in range(7):
            y = y0 + 0.6 + k * (D + 2 * OVERHANG - 1.2) / 6
            parts.append(c.cone(0.13, 0.35 + 0.12 * (k % 3), "ice", n=5,
                                pos=(sx * (hw + OVERHANG + 0.05), y, eave_z + 0.05),
                                rot=(180, 0, 0)))
    parts.append(roll(D + 2 * OVERHANG - 0.1, 0.3, "snow", (0, 0, ridge_z + ROOF_T + 0.22)))
    return parts, eave_z, ridge_z, slope


def door(x, y, parts, frame, col="wood"):
    parts.append(c.box((1.5, 0.1, 2.55), frame, pos=(x, y - 0.03, PLINTH + 1.2)))
    parts.append(c.box((1.2, 0.1, 2.3), col, pos=(x, y - 0.07, PLINTH + 1.15)))
    for k in range(3):
        parts.append(c.box((0.08, 0.04, 2.1), "wood_dark", pos=(x - 0.3 + 0.3 * k, y - 0.12,
                                                                  PLINTH + 1.15)))
    parts.append(c.box((0.6, 0.04, 0.4), "window_lit", pos=(x, y - 0.13, PLINTH + 1.85)))
    parts.append(c.sphere(0.07, "gold", pos=(x + 0.42, y - 0.16, PLINTH + 1.1), rings=3,
                          segments=6))
    # The step, snow-swept, and a lantern beside the door.
    parts.append(c.box((1.8, 0.7, PLINTH), "stone_dark", pos=(x, y - 0.35, PLINTH / 2)))
    parts.append(c.box((0.14, 0.14, 0.3), "metal_dark", pos=(x + 1.0, y - 0.1, PLINTH + 2.35)))
    parts.append(c.box((0.2, 0.2, 0.26), "window_lit", pos=(x + 1.0, y - 0.22, PLINTH + 2.2)))
    parts.append(c.box((0.26, 0.26, 0.06), "metal_dark", pos=(x + 1.0, y - 0.22, PLINTH + 2.36)))


def chimney(x, y, base, top, parts):
    parts.append(c.box((0.8, 0.8, top - base), "brick", pos=(x, y, (base + top) / 2)))
    parts.append(c.box((0.95, 0.95, 0.18), "stone_dark", pos=(x, y, top)))
    parts.append(c.box((0.9, 0.9, 0.2), "snow", pos=(x, y, top + 0.18), bevel=0.12))
    # Brick courses.
    for k in range(3):
        z = top - 0.35 - 0.35 * k
        parts.append(c.box((0.84, 0.84, 0.05), "red_dark", pos=(x, y, z)))


def awning(x0, x1, y, z_top, depth, drop, parts):
    """A red-and-white striped awning from the wall at z_top out `depth` and down `drop`, with
    a scalloped edge."""
    n = max(4, int(round((x1 - x0) / 0.55)))
    sw = (x1 - x0) / n
    for k in range(n):
        col = "red" if k % 2 == 0 else "white"
        xa, xb = x0 + k * sw, x0 + (k + 1) * sw
        a = [Vector((xa, y, z_top)), Vector((xb, y, z_top)), Vector((xb, y - depth, z_top - drop)),
             Vector((xa, y - depth, z_top - drop))]
        t = Vector((0, 0, 0.06))
        top = [v + t for v in a]
        faces = [[top[0], top[3], top[2], top[1]], [a[0], a[1], a[2], a[3]],
                 [a[3], a[2], top[2], top[3]], [a[0], top[0], top[1], a[1]],
                 [a[0], a[3], top[3], top[0]], [a[1], top[1], top[2], a[2]]]
        parts.append(c.Part(faces, col))
        # The scallop: a half disc hanging from the front edge.
        cx = (xa + xb) / 2
        ring = [(cx + sw / 2 * math.cos(math.pi + math.pi * i / 6),
                 z_top - drop + 0.03 + sw / 2 * math.sin(math.pi + math.pi * i / 6))
                for i in range(7)]
        yf = y - depth
        front = [Vector((px, yf - 0.02, pz)) for px, pz in ring]
        back = [Vector((px, yf + 0.02, pz)) for px, pz in ring]
        sc = [list(reversed(front)), back]
        for i in range(6):
            sc.append([front[i], front[i + 1], back[i + 1], back[i]])
        sc = [f if ((f[1] - f[0]).cross(f[2] - f[0])).dot(sum(f, Vector()) / len(f)
              - Vector((cx, yf, z_top - drop - 0.1))) >= 0 else list(reversed(f)) for f in sc]
        parts.append(c.Part(sc, col))
    # Brackets holding it to the wall.
    for bx in (x0 + 0.1, x1 - 0.1):
        parts.append(c.box((0.06, depth, 0.06), "metal_dark",
                           pos=(bx, y - depth / 2, z_top - drop / 2), rot=(-math.degrees(
                               math.atan2(drop, depth)), 0, 0)))


def round_sign(x, y, z, r, parts):
    """The coffee sign: a round board with a cup and steam, facing -Y."""
    k = r / 0.62  # the cup was drawn for a board of 0.62 m
    parts.append(c.cylinder(r + 0.1, 0.12, "wood_dark", n=16, pos=(x, y, z), rot=(90, 0, 0),
                            smooth=False))
    parts.append(c.cylinder(r, 0.06, "cream", n=16, pos=(x, y - 0.12, z), rot=(90, 0, 0),
                            smooth=False))
    yf = y - 0.2
    parts.append(c.cylinder(0.3 * k, 0.45 * k, "coffee", n=10, pos=(x - 0.05 * k, yf, z - 0.3 * k),
                            smooth=False, top_scale=1.15))
    parts.append(c.box((0.85 * k, 0.08, 0.06 * k), "coffee", pos=(x - 0.05 * k, yf, z - 0.36 * k)))
    parts.append(c.cylinder(0.12 * k, 0.08, "coffee", n=8, pos=(x + 0.33 * k, yf + 0.04,
                                                               z - 0.1 * k), rot=(90, 0, 0)))
    parts.append(c.cylinder(0.06 * k, 0.1, "cream", n=8, pos=(x + 0.33 * k, yf - 0.02,
                                                             z - 0.1 * k), rot=(90, 0, 0)))
    for i, (sx, sz) in enumerate([(-0.18, 0.3), (0.02, 0.42), (-0.1, 0.58)]):
        parts.append(c.sphere((0.07 + 0.02 * (i % 2)) * k, "white",
                              pos=(x + sx * k, yf - 0.05, z + sz * k), rings=3, segments=6))


def ski_sign(x, y, z, parts):
    """The ski shop's sign: a board with a pair of crossed skis and poles, facing -Y."""
    parts.append(c.box((1.9, 0.12, 1.15), "wood_dark", pos=(x, y, z)))
    parts.append(c.box((1.7, 0.08, 0.95), "cream", pos=(x, y - 0.07, z)))
    for k, (ang, col) in enumerate([(32, "red"), (-32, "sky")]):
        parts.append(c.box((0.14, 0.06, 1.3), col, pos=(x, y - 0.14, z), rot=(0, ang, 0)))
        tip = Vector((math.sin(math.radians(ang)) * 0.62, 0, math.cos(math.radians(ang)) * 0.62))
        parts.append(c.box((0.16, 0.06, 0.14), col, pos=(x + tip.x, y - 0.15, z + tip.z + 0.02),
                           rot=(0, ang * 1.6, 0)))
    for ang in (12, -12):
        parts.append(c.box((0.04, 0.05, 1.0), "metal_dark", pos=(x, y - 0.18, z),
                           rot=(0, ang, 0)))
    parts.append(c.box((1.96, 0.3, 0.12), "snow", pos=(x, y - 0.04, z + 0.62), bevel=0.08))


def ski_rack(x, y, parts):
    """A wooden rack by the front wall with skis and poles leaning in it (3.2 x 0.5 m, 2 m)."""
    for sx in (-1.5, 1.5):
        parts.append(c.box((0.14, 0.5, 1.7), "wood_dark", pos=(x + sx, y, 0.85)))
    parts.append(c.box((3.2, 0.14, 0.14), "wood", pos=(x, y - 0.12, 1.45)))
    parts.append(c.box((3.2, 0.4, 0.12), "wood", pos=(x, y, 0.25)))
    parts.append(c.box((3.3, 0.5, 0.1), "wood_dark", pos=(x, y, 1.75)))
    parts.append(c.box((3.3, 0.55, 0.14), "snow", pos=(x, y, 1.86), bevel=0.1))
    cols = ["red", "yellow", "sky", "mint", "pink", "orange", "blue", "coral"]
    for k in range(8):
        sx = x - 1.22 + k * 0.35
        col = cols[k]
        for off in (-0.05, 0.05):
            parts.append(c.box((0.09, 0.04, 1.75), col, pos=(sx + off, y - 0.05, 0.95),
                               rot=(-8, 0, 0)))
        parts.append(c.box((0.1, 0.06, 0.12), col, pos=(sx, y - 0.18, 1.82), rot=(-30, 0, 0)))
    for k in range(3):
        parts.append(c.cylinder(0.025, 1.4, "metal_dark", n=4, pos=(x + 1.2 + 0.08 * k, y + 0.05,
                                                                     0.3), rot=(-6, 0, 0)))


def build(name):
    v = VARIANTS[name]
    W, D, H = v["width"], v["depth"], v["wall"]
    hw, hd = W / 2, D / 2
    parts, eave_z, ridge_z, slope = house(v)
    fr = v["frame"]
    yf = -hd
    door(v["door_x"], yf, parts, fr)
    points = {"Door": (v["door_x"], yf - 0.4, 0.0)}
    if name == "coffee":
        # The serving window over the counter, under its awning (the counter stands in front of
        # the left half as you face the shop).
        window(-2.0, yf, 2.1, 3.4, 1.5, "-y", "white", parts)
        awning(-4.3, 0.3, yf - 0.02, 3.55, 1.3, 0.55, parts)
        round_sign(0, yf - 0.05, 5.5, 0.8, parts)
        chimney(2.6, 1.2, H, ridge_z + 1.0, parts)
        for sx in (-1, 1):
            window(sx * (hw + 0.01), -1.3, 2.5, 1.1, 1.2, "-x" if sx < 0 else "+x", "white",
                   parts)
            window(sx * (hw + 0.01), 1.4, 2.5, 1.1, 1.2, "-x" if sx < 0 else "+x", "white",
                   parts)
        for bx, by, r in [(-4.9, -3.55, 0.5), (4.55, -3.5, 0.42), (5.6, 2.4, 0.45),
                          (-5.55, 1.8, 0.4)]:
            bush(bx, by, r, parts)
        # Bags of beans and a flower box under the window.
        parts.append(c.box((3.4, 0.35, 0.3), "wood", pos=(-2.0, yf - 0.2, 1.08)))
        for k in range(6):
            parts.append(c.sphere(0.16, "pink" if k % 2 else "coral",
                                  pos=(-3.4 + k * 0.56, yf - 0.2, 1.28), rings=3, segments=6))
    else:
        window(4.0, yf, 2.3, 1.6, 1.4, "-y", "white", parts, shutters="blue")
        ski_sign(0, yf - 0.05, 5.45, parts)
        ski_rack(-3.0, yf - 0.35, parts)
        points["Rack"] = (-3.0, yf - 0.35, 0.0)
        chimney(-3.0, 1.4, H, ridge_z + 0.9, parts)
        for sx in (-1, 1):
            for wy in (-1.3, 1.4):
                window(sx * (hw + 0.01), wy, 2.5, 1.1, 1.2, "-x" if sx < 0 else "+x", "white",
                       parts, shutters="blue")
        for bx, by, r in [(5.7, -3.5, 0.5), (-5.8, -3.4, 0.4), (6.5, 2.0, 0.45)]:
            bush(bx, by, r, parts)
        # A pair of skis stuck in a drift by the door.
        parts.append(c.sphere(0.7, "snow", pos=(3.2, yf - 0.9, 0), scale=(1, 0.7, 0.5),
                              rings=3, segments=8, z_min=0.0, smooth=False))
        for k, col in enumerate(["yellow", "yellow"]):
            parts.append(c.box((0.1, 0.05, 1.7), col, pos=(3.1 + 0.14 * k, yf - 0.9, 0.86),
                               rot=(0, -6 + 12 * k, 0)))
    c.point_colors(c.mesh_object("Building", parts))
    for pname, pos in points.items():
        c.empty(pname, pos)


def main():
    path = c.out_path()
    args = c.script_args()
    name = args[0] if args else "coffee"
    if name not in VARIANTS:
        raise SystemExit(f"chalet.py: unknown variant {name!r} (coffee, ski)")
    c.reset()
    build(name)
    c.export(path)
    c.report(path)


if __name__ == "__main__":
    main()
