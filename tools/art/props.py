"""Small structures of the resort's roads and parking lot.

    props.py -- OUT.glb parking_desk   the parking lot's ticket booth: 2.0 m wide, 0.8 m deep,
                                       2.4 m high as today's booth, a window and ledge on its
                                       front, a "P" sign on the roof, and a striped barrier arm
                                       on a post to its right (3 m long, 1 m up)
    props.py -- OUT.glb parking_desk distant
                                       its plain twin for where it is a few pixels tall (the
                                       game draws it beyond some 55 m): the cabin as one box
                                       with its glass, ledge and stripe, the roof and its
                                       snow, the blank board on its post, the barrier's post,
                                       weight and banded arm
    props.py -- OUT.glb road_gate      the gate across a snowed-in road: a drift 7 x 3 m, two
                                       striped posts 3.3 m either side of the middle, snowy
                                       wooden poles between them and a "closed" sign
    props.py -- OUT.glb road_gate far  its lower-detail twin for the distance: the drift, its
                                       lumps, the caps and the logs in fewer segments, the
                                       snow on the poles square
    props.py -- OUT.glb road_gate distant
                                       the plainer twin drawn beyond the far one, where the
                                       gate is a few pixels tall: the drift as a coarse dome
                                       without lumps, posts in three bands, square poles with
                                       snowy tops, the crossed pair, the sign as its board,
                                       face and snowflake under a square snow cap

The origin is at the middle of the base; the front faces -Y. The booth's named points: "Window"
(the ticket window's ledge) and "Barrier" (the arm's pivot on its post); the distant twins have
no named points. Their boxes leave out the faces nobody sees from the game's camera (the one
they stand on, the ones inside another box), and the ground under a mound is left open.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from cable import beam  # noqa: E402
from mathutils import Vector  # noqa: E402


def striped_pole(a, b, r, cols, n_stripes, parts, sides=8):
    """A pole from a to b in alternating colour bands."""
    ax, ay, az = a
    bx, by, bz = b
    for k in range(n_stripes):
        t0, t1 = k / n_stripes, (k + 1) / n_stripes
        p0 = (ax + (bx - ax) * t0, ay + (by - ay) * t0, az + (bz - az) * t0)
        p1 = (ax + (bx - ax) * t1, ay + (by - ay) * t1, az + (bz - az) * t1)
        beam(p0, p1, r * 2, cols[k % len(cols)], parts)


def parking_desk():
    w, d, h = 2.0, 0.8, 2.4
    parts = []
    # The booth: a blue-grey cabin on a step, white corner trims, a wide window on the front.
    parts.append(c.box((w + 0.1, d + 0.1, 0.15), "stone", pos=(0, 0, 0.075)))
    parts.append(c.box((w, d, 1.05), "blue", pos=(0, 0, 0.15 + 0.525)))
    parts.append(c.box((w, d, 0.35), "blue", pos=(0, 0, h - 0.3 - 0.175)))
    for sx in (-1, 1):
        parts.append(c.box((0.14, d, 0.7), "blue", pos=(sx * (w / 2 - 0.07), 0, 1.55)))
        for sy in (-1, 1):
            parts.append(c.box((0.08, 0.08, h - 0.45), "white",
                               pos=(sx * (w / 2 + 0.01), sy * (d / 2 + 0.01), 0.15 + (h - 0.45) / 2)))
    parts.append(c.box((w - 0.28, d - 0.1, 0.7), "glass_blue", pos=(0, 0, 1.55)))
    parts.append(c.box((w - 0.3, 0.05, 0.62), "window_lit", pos=(0, -d / 2 + 0.08, 1.55)))
    parts.append(c.box((w - 0.1, 0.3, 0.06), "white", pos=(0, -d / 2 - 0.12, 1.2)))
    parts.append(c.box((w, 0.04, 0.12), "yellow", pos=(0, -d / 2 - 0.01, 0.55)))
    # A flat roof with a snow cushion, and the "P" sign standing on it.
    parts.append(c.box((w + 0.4, d + 0.4, 0.14), "navy", pos=(0, 0, h - 0.23)))
    parts.append(c.box((w + 0.3, d + 0.3, 0.16), "snow", pos=(0, 0, h - 0.1), bevel=0.12))
    parts.append(c.box((0.08, 0.08, 0.3), "metal_dark", pos=(0, 0, h + 0.1)))
    parts.append(c.box((0.8, 0.1, 0.7), "blue", pos=(0, 0, h + 0.55)))
    parts.append(c.box((0.66, 0.04, 0.56), "white", pos=(0, -0.06, h + 0.55)))
    # The letter P in blue on the white board.
    parts.append(c.box((0.09, 0.03, 0.44), "blue", pos=(-0.12, -0.085, h + 0.55)))
    parts.append(c.box((0.26, 0.03, 0.08), "blue", pos=(0.0, -0.085, h + 0.73)))
    parts.append(c.box((0.26, 0.03, 0.08), "blue", pos=(0.0, -0.085, h + 0.53)))
    parts.append(c.box((0.08, 0.03, 0.27), "blue", pos=(0.13, -0.085, h + 0.63)))
    parts.append(c.box((0.9, 0.16, 0.08), "snow", pos=(0, 0, h + 0.92), bevel=0.06))
    # The barrier: a post with a counterweight and a red-and-white arm along +X.
    px = w / 2 + 0.35
    parts.append(c.box((0.3, 0.3, 1.0), "yellow", pos=(px, 0, 0.5)))
    parts.append(c.box((0.36, 0.36, 0.08), "snow", pos=(px, 0, 1.03)))
    parts.append(c.box((0.3, 0.2, 0.22), "metal_dark", pos=(px - 0.25, -0.18, 1.0)))
    striped_pole((px, -0.18, 1.0), (px + 3.0, -0.18, 1.0), 0.05, ["red", "white"], 6, parts)
    parts.append(c.box((0.14, 0.14, 0.95), "metal_dark", pos=(px + 2.8, -0.18, 0.475)))
    c.point_colors(c.mesh_object("Booth", parts))
    c.empty("Window", (0, -d / 2 - 0.12, 1.23))
    c.empty("Barrier", (px, -0.18, 1.0))


def parking_desk_distant():
    """The booth where it is a few pixels tall: its blocks of colour and its outline, without
    the corner trims, the step or the lettering."""
    w, d, h = 2.0, 0.8, 2.4
    parts = []
    # The cabin down to the ground, its glass band front and back, the ledge under it and the
    # yellow stripe across its front.
    parts += c.shell((w, d, h - 0.3), "blue", pos=(0, 0, (h - 0.3) / 2), drop=("bottom", "top"))
    for y in (-1, 1):
        parts += c.shell((w - 0.28, 0.02, 0.55), "glass_blue", pos=(0, y * (d / 2 + 0.01), 1.475),
                         keep=("front",) if y < 0 else ("back",))
    parts += c.shell((w - 0.1, 0.3, 0.06), "white", pos=(0, -d / 2 - 0.12, 1.2),
                     drop=("bottom", "back"))
    parts += c.shell((w, 0.02, 0.12), "yellow", pos=(0, -d / 2 - 0.01, 0.55), keep=("front",))
    # The roof and its snow, the board on its post with the snow along its top.
    parts += c.shell((w + 0.4, d + 0.4, 0.14), "navy", pos=(0, 0, h - 0.23), drop=("bottom", "top"))
    parts += c.shell((w + 0.3, d + 0.3, 0.16), "snow", pos=(0, 0, h - 0.1), drop=("bottom",))
    parts += c.shell((0.08, 0.08, 0.3), "metal_dark", pos=(0, 0, h + 0.1), drop=("bottom", "top"))
    parts += c.shell((0.8, 0.1, 0.7), "blue", pos=(0, 0, h + 0.55), drop=("bottom", "top"))
    parts += c.shell((0.66, 0.02, 0.56), "white", pos=(0, -0.06, h + 0.55), keep=("front",))
    parts += c.shell((0.9, 0.16, 0.08), "snow", pos=(0, 0, h + 0.92), drop=("bottom",))
    # The barrier: the post with a snowy top, the weight behind the pivot, a white arm with
    # three red sleeves over it (its six bands) and the rest at its end.
    px = w / 2 + 0.35
    parts += c.shell((0.3, 0.3, 1.0), "yellow", pos=(px, 0, 0.5), drop=("bottom",), top="snow")
    parts += c.shell((0.3, 0.2, 0.22), "metal_dark", pos=(px - 0.25, -0.18, 1.0),
                     drop=("bottom", "left", "right"))
    parts += c.shell((3.0, 0.1, 0.1), "white", pos=(px + 1.5, -0.18, 1.0), drop=("bottom", "left"))
    for k in range(3):
        parts += c.shell((0.5, 0.11, 0.11), "red", pos=(px + 0.25 + k, -0.18, 1.0),
                         drop=("bottom", "left", "right"))
    parts += c.shell((0.14, 0.14, 0.95), "metal_dark", pos=(px + 2.8, -0.18, 0.475),
                     drop=("bottom", "top"))
    c.point_colors(c.mesh_object("Booth", parts))


def road_gate(far=False):
    parts = []
    # The drift the gate stands in: a long soft mound and a few lumps.
    parts.append(c.sphere(3.5, "snow", scale=(1, 1.5 / 3.5, 1.3 / 3.5), rings=3 if far else 4,
                          segments=9 if far else 14, z_min=0.0, smooth=False))
    for x, y, r in [(-2.2, -0.9, 0.7), (1.6, 0.8, 0.8), (2.9, -0.6, 0.5)]:
        parts.append(c.sphere(r, "snow_shade", pos=(x, y, 0), scale=(1.3, 1, 0.7),
                              rings=2 if far else 3, segments=5 if far else 8, z_min=0.0,
                              smooth=False))
    # Posts, striped red and white, with snow caps.
    for sx in (-1, 1):
        striped_pole((sx * 3.3, 0, 0), (sx * 3.3, 0, 2.0), 0.15, ["red", "white"], 5, parts)
        parts.append(c.cylinder(0.2, 0.14, "snow", n=5 if far else 8, pos=(sx * 3.3, 0, 2.0),
                                smooth=False))
    # The poles across: logs with snow along their tops, one crossed pair below.
    for z in (1.0, 1.6):
        parts.append(c.cylinder(0.1, 6.6, "wood", n=4 if far else 6, pos=(-3.3, -0.2, z),
                                rot=(0, 90, 0), smooth=False))
        parts.append(c.box((6.3, 0.16, 0.09), "snow", pos=(0, -0.2, z + 0.12),
                           bevel=0 if far else 0.05))
    ang = math.degrees(math.atan2(0.9, 6.0))
    for s in (-1, 1):
        beam((-3.1, -0.32, 1.0 - s * 0.45 + 0.0), (3.1, -0.32, 1.0 + s * 0.45), 0.14,
             "wood_light", parts)
    del ang
    # The sign on the top pole: an orange board with a white snowflake and a red border.
    parts.append(c.box((1.7, 0.1, 1.0), "red", pos=(0, -0.36, 1.9)))
    parts.append(c.box((1.5, 0.06, 0.8), "orange", pos=(0, -0.42, 1.9)))
    for a in (0, 60, 120):
        parts.append(c.box((0.07, 0.04, 0.58), "white", pos=(0, -0.46, 1.9), rot=(0, a, 0)))
    parts.append(c.box((1.8, 0.3, 0.12), "snow", pos=(0, -0.36, 2.45), bevel=0 if far else 0.08))
    c.point_colors(c.mesh_object("Gate", parts))


def road_gate_distant():
    """The gate where it is a few pixels tall: the drift, the posts, the poles and the sign as
    plain blocks, no lumps or bevels, the snowflake its strokes' fronts."""
    parts = []
    # The drift as a coarse dome, a little deeper than the full one's to cover where its lumps
    # spread; open underneath.
    dome = c.sphere(3.5, "snow", scale=(1, 1.6 / 3.5, 1.3 / 3.5), rings=2, segments=8,
                    z_min=0.0, smooth=False)
    dome.faces.pop()
    parts.append(dome)
    # The posts in three bands, red, white and red, snow on their tops.
    for sx in (-1, 1):
        for z0, z1, col in ((0.0, 0.8, "red"), (0.8, 1.4, "white"), (1.4, 2.0, "red")):
            parts += c.shell((0.3, 0.3, z1 - z0), col, pos=(sx * 3.3, 0, (z0 + z1) / 2),
                             drop=("bottom",) if z1 == 2.0 else ("bottom", "top"), top="snow")
    # The poles, square with snow along their tops, their ends in the posts; the crossed pair.
    for z in (1.0, 1.6):
        parts += c.shell((6.6, 0.2, 0.2), "wood", pos=(0, -0.2, z), drop=("left", "right"),
                         top="snow")
    for s in (-1, 1):
        a, b = Vector((-3.1, -0.32, 1.0 - s * 0.45)), Vector((3.1, -0.32, 1.0 + s * 0.45))
        rot = (b - a).to_track_quat("Z", "Y").to_euler()
        parts += c.shell((0.14, 0.14, (b - a).length), "wood_light", pos=(a + b) / 2,
                         rot=tuple(math.degrees(x) for x in rot), drop=("bottom", "top"))
    # The sign: the red board, its orange face and the snow on it.
    parts += c.shell((1.7, 0.1, 1.0), "red", pos=(0, -0.36, 1.9), drop=("bottom", "top"))
    parts += c.shell((1.5, 0.02, 0.8), "orange", pos=(0, -0.42, 1.9), keep=("front",))
    # The snowflake that says the road is snowed in, its three strokes' fronts.
    for a in (0, 60, 120):
        parts += c.shell((0.07, 0.02, 0.58), "white", pos=(0, -0.44, 1.9), rot=(0, a, 0),
                         keep=("front",))
    parts += c.shell((1.8, 0.3, 0.12), "snow", pos=(0, -0.36, 2.45), drop=("bottom",))
    c.point_colors(c.mesh_object("Gate", parts))


def main():
    path = c.out_path()
    args = c.script_args()
    which = args[0] if args else "road_gate"
    far = args[1:2] == ["far"]
    distant = args[1:2] == ["distant"]
    c.reset()
    if distant:
        {"parking_desk": parking_desk_distant, "road_gate": road_gate_distant}[which]()
    else:
        {"parking_desk": parking_desk, "road_gate": lambda: road_gate(far)}[which]()
    c.export(path)
    c.report(path)


if __name__ == "__main__":
    main()
