"""The coffee shop's serving counter and the espresso machine that stands on it.

    coffee_bar.py -- OUT.glb counter   the counter: 4.2 x 1.2 m, 1.2 m high, a wooden front with
                                       pastel panels, a cake stand, cups and a tip jar
    coffee_bar.py -- OUT.glb machine   the espresso machine: 1.4 x 0.8 m, 1.2 m high, two group
                                       heads over a drip tray, cups warming on top, a gauge and
                                       a small green light

Both have their origin at the middle of their base and their front (the customer's side) at -Y.
The machine's base goes on the counter's top (1.2 m). Named points: the counter's "Top" (the
middle of its top); the machine's "Spout" (where a poured cup appears, in front of the machine,
as today's spout) and "Light" (its green light).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402

W, D, H = 4.2, 1.2, 1.2


def counter():
    parts = []
    # Body, kick plate and the top that overhangs it.
    parts.append(c.box((W - 0.2, D - 0.2, H - 0.1), "wood", pos=(0, 0, (H - 0.1) / 2)))
    parts.append(c.box((W - 0.1, D - 0.15, 0.12), "wood_dark", pos=(0, 0, 0.06)))
    parts.append(c.box((W, D, 0.1), "cream", pos=(0, 0, H - 0.05), bevel=0.05))
    # Pastel panels on the front, framed in dark wood.
    n = 4
    pw = (W - 0.5) / n
    for k in range(n):
        x = -W / 2 + 0.25 + pw * (k + 0.5)
        parts.append(c.box((pw - 0.12, 0.04, 0.7), "wood_dark", pos=(x, -D / 2 + 0.08, 0.6)))
        parts.append(c.box((pw - 0.24, 0.04, 0.58), "mint" if k % 2 == 0 else "pink",
                           pos=(x, -D / 2 + 0.06, 0.6)))
    # A cake on a stand, a stack of cups and a tip jar, clear of the machine's
    # place in the middle.
    parts.append(c.cylinder(0.28, 0.04, "white", n=10, pos=(-1.55, -0.1, H), smooth=False))
    parts.append(c.cylinder(0.2, 0.14, "pink", n=10, pos=(-1.55, -0.1, H + 0.04), smooth=False))
    parts.append(c.cylinder(0.2, 0.04, "cream", n=10, pos=(-1.55, -0.1, H + 0.18),
                            smooth=False))
    parts.append(c.sphere(0.05, "red", pos=(-1.55, -0.1, H + 0.25), rings=3, segments=6))
    for k in range(4):
        parts.append(c.cylinder(0.1, 0.1, "white" if k % 2 == 0 else "cream", n=8,
                                pos=(1.55, 0.15, H + 0.1 * k), top_scale=1.15, smooth=False))
    parts.append(c.cylinder(0.11, 0.22, "glass", n=8, pos=(1.65, -0.3, H), smooth=False))
    parts.append(c.box((0.1, 0.04, 0.06), "money", pos=(1.65, -0.3, H + 0.2)))
    parts.append(c.box((0.3, 0.2, 0.05), "wood_dark", pos=(-0.95, -0.25, H)))
    c.point_colors(c.mesh_object("Counter", parts))
    c.empty("Top", (0, 0, H))


def machine():
    mw, md, mh = 1.4, 0.8, 1.2
    parts = []
    # The body: steel with coral side panels and a darker back.
    parts.append(c.box((mw - 0.1, md, 0.12), "metal_dark", pos=(0, 0, 0.06)))
    parts.append(c.box((mw, md - 0.05, mh - 0.3), "metal", pos=(0, 0.02, 0.12 + (mh - 0.3) / 2),
                       bevel=0.06))
    for sx in (-1, 1):
        parts.append(c.box((0.05, md - 0.15, mh - 0.45), "coral",
                           pos=(sx * (mw / 2 + 0.01), 0.02, 0.12 + (mh - 0.3) / 2)))
    parts.append(c.box((mw + 0.04, md + 0.02, 0.08), "red_dark", pos=(0, 0.02, mh - 0.14)))
    # The cup warmer on top with cups on it.
    parts.append(c.box((mw - 0.1, md - 0.1, 0.06), "metal_dark", pos=(0, 0.04, mh - 0.07)))
    for k in range(4):
        parts.append(c.cylinder(0.08, 0.12, "white", n=8, pos=(-0.45 + 0.3 * k, 0.1, mh - 0.04),
                                top_scale=1.2, smooth=False))
    # Front: a recess, two group heads with handles, the drip tray and a steam wand.
    yf = -md / 2 + 0.02
    parts.append(c.box((mw - 0.3, 0.04, 0.42), "metal_dark", pos=(0, yf - 0.01, 0.42)))
    for gx in (-0.3, 0.3):
        parts.append(c.cylinder(0.1, 0.1, "metal", n=8, pos=(gx, yf - 0.1, 0.58), smooth=False))
        parts.append(c.box((0.07, 0.3, 0.06), "rubber", pos=(gx, yf - 0.25, 0.55)))
    parts.append(c.box((mw - 0.3, 0.28, 0.06), "metal_dark", pos=(0, yf - 0.14, 0.22)))
    parts.append(c.box((mw - 0.36, 0.24, 0.02), "metal", pos=(0, yf - 0.14, 0.26)))
    parts.append(c.cylinder(0.075, 0.12, "white", n=8, pos=(0.3, yf - 0.13, 0.27),
                            top_scale=1.15, smooth=False))
    parts.append(c.cylinder(0.04, 0.02, "coffee", n=8, pos=(0.3, yf - 0.13, 0.38),
                            smooth=False))
    parts.append(c.box((0.04, 0.04, 0.35), "metal", pos=(-0.6, yf - 0.12, 0.45),
                       rot=(12, 0, 0)))
    # A pressure gauge and the green light at the top right.
    parts.append(c.cylinder(0.11, 0.04, "white", n=10, pos=(-0.25, yf - 0.01, 0.88),
                            rot=(90, 0, 0), smooth=False))
    parts.append(c.box((0.02, 0.02, 0.08), "red", pos=(-0.23, yf - 0.06, 0.9), rot=(0, 35, 0)))
    parts.append(c.sphere(0.07, "lamp_green", pos=(0.45, yf - 0.02, 1.0), rings=3, segments=8))
    parts.append(c.box((0.5, 0.03, 0.12), "cream", pos=(0.15, yf - 0.01, 0.72)))
    parts.append(c.box((0.08, 0.03, 0.06), "coffee", pos=(0.0, yf - 0.025, 0.72)))
    c.point_colors(c.mesh_object("Machine", parts))
    # Today's spout sits 0.3 m over the machine's base and 0.6 m in front of its middle.
    c.empty("Spout", (0, -0.6, 0.3))
    c.empty("Light", (0.45, yf - 0.02, 1.0))


def main():
    path = c.out_path()
    args = c.script_args()
    which = args[0] if args else "counter"
    c.reset()
    {"counter": counter, "machine": machine}[which]()
    c.export(path)
    c.report(path)


if __name__ == "__main__":
    main()
