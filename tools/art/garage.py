"""The plough's garage and the two leaves of its door.

    garage.py -- OUT.glb shed     the shed: 10 x 8 m, walls 5 m, grey boarded walls, a blue
                                  snowed-in roof, a 5.6 m wide, 4 m high opening on the front
                                  (-Y), a sign and a floodlight over it
    garage.py -- OUT.glb shed distant
                                  the shed's plain twin for where it is a few dozen pixels
                                  across: the walls, roof, snow, corner posts, frame, sign,
                                  floodlight, windows, tyres and drift as flat blocks of their
                                  colours, no boards, sills or sign picture; the opening stays
                                  open onto the dark inside
    garage.py -- OUT.glb door     the left leaf (as you face the shed): 2.8 m wide, 4 m high,
                                  hinged at its origin and reaching +X from it
    garage.py -- OUT.glb door_r   the right leaf: the same, reaching -X from its hinge

The shed's origin is at the middle of its footprint; named points "HingeL" and "HingeR" are
where the leaves' origins go (on the ground, at the opening's sides, just outside the front
wall) and "Door" the opening's middle on the ground (the distant twin has none).

Each leaf is rigged: armature "Rig" with one bone "Hinge" standing at the hinge, the whole leaf
weighted to it. Clips: "Closed" (at rest, 0.5 s, still) and "Open" (swung out through 100
degrees, away from the shed, held; 0.5 s).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from chalet import PLINTH, ROOF_T, SNOW_T, roll, slab  # noqa: E402
import math  # noqa: E402
from mathutils import Vector  # noqa: E402

W, D, H = 10.0, 8.0, 5.0
OPEN_W, OPEN_H = 5.6, 4.0
T = 0.3          # wall thickness
RISE = 2.6
OVERHANG = 0.5
LEAF_W, LEAF_H, LEAF_T = OPEN_W / 2, OPEN_H, 0.14
OPEN_ANGLE = 100.0


def gables(wall, parts):
    """The gable walls, front and back, under a roof over the shed's width and eaves; the
    roof's slope, the heights of its eaves and ridge and the front and back of its boards."""
    hw, hd = W / 2, D / 2
    slope = RISE / (hw + OVERHANG)
    eave_z = H - slope * OVERHANG
    ridge_z = eave_z + RISE
    parts.append(c.gable_wall(W, H, ridge_z, wall, -hd, facing=-1))
    parts.append(c.gable_wall(W, H, ridge_z, wall, hd, facing=1))
    return slope, eave_z, ridge_z, -hd - OVERHANG, hd + OVERHANG


def shed():
    hw, hd = W / 2, D / 2
    ow = OPEN_W / 2
    parts = []
    # Concrete base and floor, walls (the front one in three pieces round the opening) and a
    # darker lining inside, seen through the opening.
    parts.append(c.box((W + 0.3, D + 0.3, PLINTH), "stone", pos=(0, 0, PLINTH / 2)))
    parts.append(c.box((OPEN_W + 0.2, 0.9, 0.1), "stone_dark", pos=(0, -hd - 0.3, 0.05)))
    wall = "wall_grey"
    parts.append(c.box((W, T, H), wall, pos=(0, hd - T / 2, H / 2)))
    for sx in (-1, 1):
        parts.append(c.box((T, D - 2 * T, H), wall, pos=(sx * (hw - T / 2), 0, H / 2)))
        side_w = hw - ow
        parts.append(c.box((side_w, T, H), wall, pos=(sx * (ow + side_w / 2), -hd + T / 2, H / 2)))
    parts.append(c.box((OPEN_W, T, H - OPEN_H), wall, pos=(0, -hd + T / 2, (H + OPEN_H) / 2)))
    lin = "stone_dark"
    parts.append(c.box((W - 2 * T, 0.04, H - 0.4), lin, pos=(0, hd - T - 0.02, H / 2)))
    for sx in (-1, 1):
        parts.append(c.box((0.04, D - 2 * T, H - 0.4), lin, pos=(sx * (hw - T - 0.02), 0, H / 2)))
    parts.append(c.box((W - 2 * T, D - 2 * T, 0.04), "metal_dark", pos=(0, 0, PLINTH + 0.02)))
    parts.append(c.box((W - 2 * T, D - 2 * T, 0.04), lin, pos=(0, 0, H - 0.2)))
    # Vertical boards on the walls (a softer, timbered look) and dark corner posts.
    for sx in (-1, 1):
        for k in range(1, 8):
            parts.append(c.box((0.05, 0.08, H - PLINTH), "stone",
                               pos=(sx * (hw + 0.02), -hd + k * D / 8, PLINTH + (H - PLINTH) / 2)))
    for k in range(1, 10):
        x = -hw + k * W / 10
        parts.append(c.box((0.08, 0.05, H - PLINTH), "stone", pos=(x, hd + 0.02,
                                                                    PLINTH + (H - PLINTH) / 2)))
        if abs(x) > ow + 0.1:
            parts.append(c.box((0.08, 0.05, H - PLINTH), "stone",
                               pos=(x, -hd - 0.02, PLINTH + (H - PLINTH) / 2)))
    for sx in (-1, 1):
        for sy in (-1, 1):
            parts.append(c.box((0.34, 0.34, H), "navy", pos=(sx * (hw - 0.12), sy * (hd - 0.12),
                                                             H / 2)))
    # The opening's frame.
    for sx in (-1, 1):
        parts.append(c.box((0.3, 0.2, OPEN_H), "navy", pos=(sx * (ow + 0.15), -hd - 0.05,
                                                            OPEN_H / 2)))
    parts.append(c.box((OPEN_W + 0.6, 0.2, 0.3), "navy", pos=(0, -hd - 0.05, OPEN_H + 0.15)))
    # Roof with its gable to the front, snow on it, rolls over the eaves.
    slope, eave_z, ridge_z, y0, y1 = gables(wall, parts)
    for sx in (-1, 1):
        parts.append(slab(sx * (hw + OVERHANG), eave_z, 0, ridge_z, y0, y1, ROOF_T, "roof_blue"))
        lift = ROOF_T / math.cos(math.atan(slope))
        parts.append(slab(sx * (hw + OVERHANG + 0.05), eave_z + lift - 0.02, 0, ridge_z + lift,
                          y0 + 0.08, y1 - 0.08, SNOW_T, "snow"))
        parts.append(roll(D + 2 * OVERHANG - 0.2, 0.24, "snow",
                          (sx * (hw + OVERHANG + 0.02), 0, eave_z + 0.12)))
        for sy in (-1, 1):
            parts.append(slab(sx * (hw + OVERHANG), eave_z - 0.16, 0, ridge_z - 0.16,
                              sy * (hd + OVERHANG) - 0.09, sy * (hd + OVERHANG) + 0.09, 0.16,
                              "navy"))
    parts.append(roll(D + 2 * OVERHANG - 0.1, 0.3, "snow", (0, 0, ridge_z + ROOF_T + 0.22)))
    # The sign on the gable: a board with a plough blade and a snowflake.
    sz = H + 0.75
    parts.append(c.box((2.6, 0.12, 0.9), "navy", pos=(0, -hd - 0.08, sz)))
    parts.append(c.box((2.4, 0.08, 0.7), "yellow", pos=(0, -hd - 0.14, sz)))
    parts.append(c.box((1.0, 0.06, 0.32), "orange", pos=(-0.35, -hd - 0.19, sz - 0.05)))
    parts.append(c.box((0.5, 0.06, 0.2), "glass", pos=(-0.25, -hd - 0.2, sz + 0.2)))
    parts.append(c.box((0.12, 0.06, 0.5), "metal_dark", pos=(0.3, -hd - 0.19, sz - 0.05),
                       rot=(0, 15, 0)))
    for ang in (0, 60, 120):
        parts.append(c.box((0.05, 0.05, 0.46), "white", pos=(0.75, -hd - 0.19, sz),
                           rot=(0, ang, 0)))
    parts.append(c.box((2.7, 0.35, 0.14), "snow", pos=(0, -hd - 0.1, sz + 0.5), bevel=0.1))
    # A floodlight over the opening, lit windows on the sides.
    parts.append(c.box((0.1, 0.5, 0.1), "metal_dark", pos=(0, -hd - 0.3, OPEN_H + 0.45)))
    parts.append(c.box((0.5, 0.25, 0.22), "metal_dark", pos=(0, -hd - 0.55, OPEN_H + 0.42)))
    parts.append(c.box((0.42, 0.04, 0.16), "window_lit", pos=(0, -hd - 0.68, OPEN_H + 0.4)))
    for sx in (-1, 1):
        for wy in (-1.6, 1.6):
            x = sx * (hw + 0.01)
            s = sx
            parts.append(c.box((0.06, 1.5, 1.0), "navy", pos=(x + s * 0.02, wy, 3.2)))
            parts.append(c.box((0.06, 1.3, 0.8), "window_lit", pos=(x + s * 0.05, wy, 3.2)))
            parts.append(c.box((0.06, 0.06, 0.8), "navy", pos=(x + s * 0.08, wy, 3.2)))
            parts.append(c.box((0.2, 1.6, 0.1), "snow", pos=(x + s * 0.1, wy, 2.75)))
    # Tyres and a snow drift by the wall.
    for k in range(3):
        parts.append(c.cylinder(0.4, 0.26, "rubber", n=10, pos=(hw + 0.6, -hd + 1.0, 0.26 * k),
                                smooth=False))
    parts.append(c.cylinder(0.42, 0.08, "snow", n=10, pos=(hw + 0.6, -hd + 1.0, 0.78),
                            smooth=False))
    parts.append(c.sphere(1.1, "snow", pos=(-hw - 0.3, -hd + 0.8, 0), scale=(0.8, 1.2, 0.5),
                          rings=3, segments=8, z_min=0.0, smooth=False))
    c.point_colors(c.mesh_object("Shed", parts))
    c.empty("HingeL", (-ow, -hd - 0.15 - LEAF_T / 2, 0))
    c.empty("HingeR", (ow, -hd - 0.15 - LEAF_T / 2, 0))
    c.empty("Door", (0, -hd, 0))


def lining(size, col, pos, drop=(), **faces):
    """The inside of a box, its faces turned inwards (a room seen through an opening)."""
    return [c.Part([list(reversed(f)) for f in p.faces], p.col)
            for p in c.shell(size, col, pos=pos, drop=drop, **faces)]


def roof_faces(part, keep):
    """Some faces of a roof slab: 0 underneath, 1 on top, 2 and 3 its gable ends (-Y, +Y), 4
    its lower edge and 5 its upper one."""
    return c.Part([part.faces[i] for i in keep], part.col)


def shed_distant():
    """The shed for the distance: the same outline and colours with each block made of only the
    faces the game's camera can see, and the opening onto a dark inside (the plough parks in
    there, the door leaves swing in front of it)."""
    hw, hd = W / 2, D / 2
    ow = OPEN_W / 2
    side_w = hw - ow
    wall = "wall_grey"
    parts = []
    parts += c.shell((W + 0.3, D + 0.3, PLINTH), "stone", pos=(0, 0, PLINTH / 2), drop=("bottom",))
    parts += c.shell((OPEN_W + 0.2, 0.9, 0.1), "stone_dark", pos=(0, -hd - 0.3, 0.05),
                     drop=("bottom", "back"))
    # The walls' outer faces, the front's sides of the opening, and the dark room inside.
    parts += c.shell((W, T, H), wall, pos=(0, hd - T / 2, H / 2), keep=("back",))
    for sx in (-1, 1):
        outer, inner = ("left", "right") if sx < 0 else ("right", "left")
        parts += c.shell((T, D, H), wall, pos=(sx * (hw - T / 2), 0, H / 2), keep=(outer,))
        parts += c.shell((side_w, T, H), wall, pos=(sx * (ow + side_w / 2), -hd + T / 2, H / 2),
                         keep=("front", inner))
    parts += c.shell((OPEN_W, T, H - OPEN_H), wall, pos=(0, -hd + T / 2, (H + OPEN_H) / 2),
                     keep=("front",))
    parts += lining((W - 2 * T, D - 2 * T, H - 0.2 - PLINTH - 0.04), "stone_dark",
                    pos=(0, 0, (H - 0.2 + PLINTH + 0.04) / 2), drop=("front",),
                    bottom="metal_dark")
    # Dark corner posts (their two outer faces) and the opening's frame.
    for sx in (-1, 1):
        for sy in (-1, 1):
            parts += c.shell((0.34, 0.34, H), "navy",
                             pos=(sx * (hw - 0.12), sy * (hd - 0.12), H / 2),
                             keep=("left" if sx < 0 else "right", "front" if sy < 0 else "back"))
        parts += c.shell((0.3, 0.15, OPEN_H), "navy",
                         pos=(sx * (ow + 0.15), -hd - 0.075, OPEN_H / 2),
                         keep=("front", "right" if sx < 0 else "left"))
    parts += c.shell((OPEN_W + 0.6, 0.15, 0.3), "navy", pos=(0, -hd - 0.075, OPEN_H + 0.15),
                     keep=("front", "top"))
    # The roof: its boards' edges, the snow on them, the gable trims and the ridge and eave rolls
    # in four sides.
    slope, eave_z, ridge_z, y0, y1 = gables(wall, parts)
    for sx in (-1, 1):
        board = slab(sx * (hw + OVERHANG), eave_z, 0, ridge_z, y0, y1, ROOF_T, "roof_blue")
        parts.append(roof_faces(board, (2, 3, 4)))
        lift = ROOF_T / math.cos(math.atan(slope))
        snow = slab(sx * (hw + OVERHANG + 0.05), eave_z + lift - 0.02, 0, ridge_z + lift,
                    y0 + 0.08, y1 - 0.08, SNOW_T, "snow")
        parts.append(roof_faces(snow, (1, 2, 3, 4)))
        parts.append(roll(D + 2 * OVERHANG - 0.2, 0.24, "snow",
                          (sx * (hw + OVERHANG + 0.02), 0, eave_z + 0.12), n=4))
        for sy in (-1, 1):
            trim = slab(sx * (hw + OVERHANG), eave_z - 0.16, 0, ridge_z - 0.16,
                        sy * (hd + OVERHANG) - 0.09, sy * (hd + OVERHANG) + 0.09, 0.16, "navy")
            parts.append(roof_faces(trim, (2 if sy < 0 else 3,)))
    parts.append(roll(D + 2 * OVERHANG - 0.1, 0.3, "snow", (0, 0, ridge_z + ROOF_T + 0.22), n=4))
    # The sign on the gable as its board, its yellow face with the orange blade, and its snow.
    sz = H + 0.75
    parts += c.shell((2.6, 0.02, 0.9), "navy", pos=(0, -hd - 0.13, sz), keep=("front",))
    parts += c.shell((2.4, 0.02, 0.7), "yellow", pos=(0, -hd - 0.17, sz), keep=("front",))
    parts += c.shell((1.0, 0.02, 0.32), "orange", pos=(-0.35, -hd - 0.21, sz - 0.05),
                     keep=("front",))
    parts += c.shell((2.7, 0.35, 0.14), "snow", pos=(0, -hd - 0.1, sz + 0.5),
                     drop=("bottom", "back"))
    # The floodlight as a block from the wall with its lit face, the side windows as lit panes
    # in their dark frames.
    parts += c.shell((0.5, 0.68, 0.22), "metal_dark", pos=(0, -hd - 0.34, OPEN_H + 0.42),
                     drop=("bottom", "back"))
    parts += c.shell((0.42, 0.02, 0.16), "window_lit", pos=(0, -hd - 0.69, OPEN_H + 0.4),
                     keep=("front",))
    for sx in (-1, 1):
        face = ("left",) if sx < 0 else ("right",)
        for wy in (-1.6, 1.6):
            parts += c.shell((0.02, 1.5, 1.0), "navy", pos=(sx * (hw + 0.02), wy, 3.2), keep=face)
            parts += c.shell((0.02, 1.3, 0.8), "window_lit", pos=(sx * (hw + 0.04), wy, 3.2),
                             keep=face)
    # The stack of tyres as one six-sided drum with snow on top; the drift by the wall, open
    # underneath.
    tx, ty = hw + 0.6, -hd + 1.0
    parts.append(c.cylinder(0.42, 0.86, "rubber", n=6, pos=(tx, ty, 0), smooth=False,
                            caps=False))
    parts.append(c.Part([[Vector((tx + x, ty + y, 0.86)) for x, y in c.circle(0.42, 6)]], "snow"))
    drift = c.sphere(1.1, "snow", pos=(-hw - 0.3, -hd + 0.8, 0), scale=(0.8, 1.2, 0.5),
                     rings=2, segments=6, z_min=0.0, smooth=False)
    drift.faces.pop()
    parts.append(drift)
    c.point_colors(c.mesh_object("Shed", parts))


def leaf(side):
    """One leaf reaching from its hinge (the origin) along +X (side 1) or -X (side -1)."""
    parts = []
    b = "Hinge"
    lw, lh = LEAF_W - 0.04, LEAF_H - 0.04
    cx = side * (lw / 2 + 0.02)
    parts.append(c.box((lw, LEAF_T, lh), "blue", pos=(cx, 0, lh / 2 + 0.02), bone=b))
    # Planks on both faces, a white frame and cross brace on the front.
    for face in (-1, 1):
        y = face * (LEAF_T / 2 + 0.015)
        for k in range(1, 6):
            parts.append(c.box((0.04, 0.03, lh - 0.2), "navy",
                               pos=(side * (0.02 + k * lw / 6), y, lh / 2 + 0.02), bone=b))
        for z in (0.2, lh - 0.15):
            parts.append(c.box((lw, 0.04, 0.22), "white", pos=(cx, y + face * 0.012, z), bone=b))
        for x in (0.13, lw - 0.09):
            parts.append(c.box((0.22, 0.04, lh), "white", pos=(side * x, y, lh / 2 + 0.02),
                               bone=b))
        diag = math.hypot(lw - 0.3, lh - 0.5)
        ang = math.degrees(math.atan2(lw - 0.3, lh - 0.5))
        parts.append(c.box((0.2, 0.04, diag), "white", pos=(cx, y, lh / 2 + 0.02),
                           rot=(0, side * ang, 0), bone=b))
    # Windows near the top, a handle by the meeting edge and hinge straps.
    parts.append(c.box((lw - 0.7, LEAF_T + 0.1, 0.45), "window_lit",
                       pos=(cx, 0, lh - 0.6), bone=b))
    parts.append(c.box((0.06, 0.06, 0.5), "metal_dark",
                       pos=(side * (lw - 0.3), -LEAF_T / 2 - 0.06, 1.6), bone=b))
    for z in (0.6, lh - 0.6):
        parts.append(c.box((0.5, LEAF_T + 0.06, 0.1), "metal_dark", pos=(side * 0.25, 0, z),
                           bone=b))
        parts.append(c.cylinder(0.06, 0.3, "metal_dark", n=6, pos=(0, 0, z - 0.15), bone=b,
                                smooth=False))
    parts.append(c.box((lw, LEAF_T + 0.1, 0.08), "snow", pos=(cx, 0, lh + 0.06), bone=b))
    mesh = c.point_colors(c.mesh_object("Leaf", parts))
    rig = c.armature([(b, (0, 0, 0), (0, 0, 1.0), None)])
    c.bind(mesh, rig)
    # The bone stands along Z, so its own Y axis is the hinge's: turning it about Y swings the
    # leaf round the hinge. The left leaf turns clockwise seen from above, the right one the
    # other way; both open away from the shed (-Y).
    angle = -side * OPEN_ANGLE
    still = ((0, 0, 0), (0, 0, 0), (1, 1, 1))
    opened = ((0, 0, 0), (0, angle, 0), (1, 1, 1))
    c.clip(rig, "Closed", {0: {b: still}, 12: {b: still}}, 12)
    c.clip(rig, "Open", {0: {b: opened}, 12: {b: opened}}, 12)
    c.finish_rig(rig)


def main():
    path = c.out_path()
    args = c.script_args()
    which = args[0] if args else "shed"
    c.reset()
    if which == "shed":
        shed_distant() if args[1:2] == ["distant"] else shed()
        c.export(path)
    elif which in ("door", "door_r"):
        leaf(1 if which == "door" else -1)
        c.export(path, animations=True)
    else:
        raise SystemExit(f"garage.py: unknown part {which!r} (shed, door, door_r)")
    c.report(path)


if __name__ == "__main__":
    main()
