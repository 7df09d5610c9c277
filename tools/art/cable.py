"""The cable car: its two stations, a pylon and the cabin.

    cable.py -- OUT.glb base [W D]    the valley station: a wooden platform under a snowed-in
                                      roof on posts, an engine house at the back and the big
                                      bull wheel the cable turns round; 8 x 5 m as today's
    cable.py -- OUT.glb top [W D]     the mountain station, the same build, 6 x 5 m
    cable.py -- OUT.glb pylon [H]     a tapered steel lattice pylon with a cross arm and the
                                      sheaves the cable runs over at H m (17: the cable's
                                      height half way between the stations)
    cable.py -- OUT.glb cabin         a cheerful red gondola, 1.6 m cube, with windows all round
                                      and a hanger arm on top
    cable.py -- OUT.glb base [W D] distant
    cable.py -- OUT.glb top [W D] distant
                                      a station's twin for the distance, where it is a few dozen
                                      pixels across: footing, deck, engine house, posts, the
                                      roof and its snow, the red wheel rim and the sign as plain
                                      blocks; no boards, railings, beams, spokes or trims
    cable.py -- OUT.glb pylon [H] distant
                                      the pylon's twin for the distance: four thin legs and a
                                      light lattice (a diagonal a bay on each side, two rings)
                                      on its footings under the cross arm, each sheave train a
                                      red block on its beam; no ladder

The stations open to the front (-Y), where the cable leaves; their origin is at the middle of
their footprint on the ground; named points "CabinStart" on the valley station and "CabinEnd"
on the mountain station (where a cabin's middle waits, as today's: 1 m inside the front edge,
3 m up, on the valley station; the middle, 2.5 m up, on the mountain station), "Wheel" (the bull wheel's middle) and on the valley
station "Lamp" (the bracket where today's station lamp hangs). The pylon's origin is at its
foot; "Saddle" is the top of the sheaves, where the cable passes. The cabin's origin is at its
box's middle, as today's Cabin template; "Grip" is the hanger's top, where it holds the cable.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from chalet import ROOF_T, SNOW_T, roll, slab  # noqa: E402
from mathutils import Vector  # noqa: E402


def beam(a, b, t, col, parts):
    """A square beam of side t from point a to point b."""
    a, b = Vector(a), Vector(b)
    d = b - a
    ln = d.length
    rot = d.to_track_quat("Z", "Y").to_euler()
    parts.append(c.box((t, t, ln), col, pos=(a + b) / 2,
                       rot=tuple(math.degrees(x) for x in rot)))


def roof(width, depth, eave, rise, overhang, parts, col="roof_blue"):
    """A gable roof with its ridge along Y, snow on it and rolls over the eaves."""
    hw, hd = width / 2, depth / 2
    slope = rise / (hw + overhang)
    ridge = eave + rise
    y0, y1 = -hd - overhang, hd + overhang
    for sx in (-1, 1):
        parts.append(slab(sx * (hw + overhang), eave - slope * overhang, 0, ridge, y0, y1,
                          ROOF_T, col))
        lift = ROOF_T / math.cos(math.atan(slope))
        parts.append(slab(sx * (hw + overhang + 0.05), eave - slope * overhang + lift - 0.02, 0,
                          ridge + lift, y0 + 0.08, y1 - 0.08, SNOW_T, "snow"))
        parts.append(roll(depth + 2 * overhang - 0.2, 0.22, "snow",
                          (sx * (hw + overhang + 0.02), 0, eave - slope * overhang + 0.11)))
        for sy in (-1, 1):
            parts.append(slab(sx * (hw + overhang), eave - slope * overhang - 0.15, 0,
                              ridge - 0.15, sy * (hd + overhang) - 0.08,
                              sy * (hd + overhang) + 0.08, 0.15, "wood_dark"))
    parts.append(roll(depth + 2 * overhang - 0.1, 0.28, "snow", (0, 0, ridge + ROOF_T + 0.2)))
    return ridge


def rim(centre, r, n, parts, underside=True):
    """The bull wheel's red rim: a flat ring of `n` sides, 0.18 m wide and 0.24 m thick."""
    x, y, z = centre
    ring_o = c.circle(r, n)
    ring_i = c.circle(r - 0.18, n)
    faces = []
    lo, hi = z - 0.12, z + 0.12
    for k in range(n):
        a, b = ring_o[k], ring_o[(k + 1) % n]
        ai, bi = ring_i[k], ring_i[(k + 1) % n]
        A = [Vector((p[0] + x, p[1] + y, h)) for p in (a, b) for h in (lo, hi)]
        B = [Vector((p[0] + x, p[1] + y, h)) for p in (ai, bi) for h in (lo, hi)]
        faces.append([A[0], A[2], A[3], A[1]])       # outer side
        faces.append([B[0], B[1], B[3], B[2]])       # inner side
        faces.append([A[1], A[3], B[3], B[1]])       # top
        if underside:
            faces.append([A[0], B[0], B[2], A[2]])   # bottom
    parts.append(c.Part(faces, "red"))


def wheel(centre, r, parts):
    """The bull wheel: a horizontal rim with spokes round a hub."""
    x, y, z = centre
    rim(centre, r, 16, parts)
    for k in range(6):
        a = 2 * math.pi * k / 6
        beam((x, y, z), (x + (r - 0.1) * math.cos(a), y + (r - 0.1) * math.sin(a), z), 0.1,
             "metal_dark", parts)
    parts.append(c.cylinder(0.3, 0.4, "metal_dark", n=10, pos=(x, y, z - 0.2), smooth=False))
    parts.append(c.cylinder(0.12, 1.2, "metal", n=8, pos=(x, y, z), smooth=False))


def station(width, depth, cabin_z, lamp, point, cabin_y, distant=False):
    hw, hd = width / 2, depth / 2
    deck = 0.5
    # The roof clears the wheel, which turns at the height of a waiting cabin's grip.
    wz = cabin_z + CABIN_GRIP
    eave = wz + 0.5
    wy = -hd + 0.1
    if distant:
        parts = []
        ridge = station_distant(width, depth, deck, eave, wz, wy, parts)
        c.point_colors(c.mesh_object("Station", parts))
        points = {point: (0, cabin_y, cabin_z), "Wheel": (0, wy, wz)}
        if lamp:
            points["Lamp"] = lamp
        for name, p in points.items():
            c.empty(name, p)
        return ridge
    parts = []
    # The platform: a timber deck on a stone footing, boards across, steps at the front.
    parts.append(c.box((width + 0.2, depth + 0.2, deck - 0.15), "stone", pos=(0, 0,
                                                                              (deck - 0.15) / 2)))
    parts.append(c.box((width, depth, 0.15), "wood_light", pos=(0, 0, deck - 0.075)))
    for k in range(int(width / 0.5)):
        parts.append(c.box((0.03, depth - 0.1, 0.02), "wood", pos=(-hw + 0.25 + 0.5 * k, 0,
                                                                    deck + 0.005)))
    for k in range(2):
        parts.append(c.box((2.0, 0.35, deck - 0.2 * (k + 1) + 0.1), "wood",
                           pos=(hw - 1.4, -hd - 0.17 - 0.35 * k,
                                (deck - 0.2 * (k + 1) + 0.1) / 2)))
    # The engine house at the back (a third of the depth), with a lit window and a door.
    back = depth * 0.28
    parts.append(c.box((width - 0.4, back, eave - deck), "wall", pos=(0, hd - back / 2 - 0.1,
                                                                      (eave + deck) / 2)))
    yb = hd - back - 0.1
    parts.append(c.box((1.5, 0.08, 1.0), "wood_dark", pos=(-hw + 1.6, yb - 0.02, 2.5)))
    parts.append(c.box((1.3, 0.08, 0.8), "window_lit", pos=(-hw + 1.6, yb - 0.05, 2.5)))
    parts.append(c.box((1.0, 0.08, 2.1), "wood", pos=(hw - 1.3, yb - 0.03, deck + 1.05)))
    parts.append(c.box((width - 0.3, 0.1, 0.18), "wood_dark", pos=(0, yb - 0.04, deck + 0.09)))
    # Posts and a railing round the open sides.
    for sx in (-1, 1):
        for py in (-hd + 0.2, 0.0):
            parts.append(c.box((0.28, 0.28, eave - deck), "wood_dark",
                               pos=(sx * (hw - 0.2), py, (eave + deck) / 2)))
        parts.append(c.box((0.1, hd + 0.2, 0.1), "wood", pos=(sx * (hw - 0.2), -hd / 2, deck + 0.9)))
        for k in range(4):
            parts.append(c.box((0.06, 0.06, 0.9), "wood", pos=(sx * (hw - 0.2), -hd + 0.5 + 0.6 * k,
                                                               deck + 0.45)))
    parts.append(c.box((width, 0.3, 0.3), "wood_dark", pos=(0, -hd + 0.2, eave - 0.15)))
    parts.append(c.box((width, 0.3, 0.3), "wood_dark", pos=(0, 0, eave - 0.15)))
    ridge = roof(width, depth, eave, 1.9, 0.5, parts)
    # The bull wheel at the front, half under the roof and half out, where it shows from above.
    wheel((0, wy, wz), 1.4, parts)
    parts.append(c.box((0.5, 0.5, eave - wz - 0.1), "metal_dark", pos=(0, wy, (eave + wz) / 2)))
    # A sign board on the front gable with a little cabin on it.
    sz = eave + 0.6
    parts.append(c.box((2.0, 0.1, 0.8), "wood_dark", pos=(0, -hd - 0.35, sz)))
    parts.append(c.box((width - 0.4, 0.1, eave - 4.0 + 0.3), "wood_dark", pos=(0, -hd + 0.2,
                                                                             eave - 0.15)))
    parts.append(c.box((1.8, 0.08, 0.6), "cream", pos=(0, -hd - 0.41, sz)))
    parts.append(c.box((0.4, 0.06, 0.36), "red", pos=(0, -hd - 0.46, sz - 0.06)))
    parts.append(c.box((0.3, 0.06, 0.1), "glass", pos=(0, -hd - 0.5, sz)))
    parts.append(c.box((1.6, 0.06, 0.04), "metal_dark", pos=(0, -hd - 0.46, sz + 0.18),
                       rot=(0, -8, 0)))
    parts.append(c.box((2.1, 0.3, 0.12), "snow", pos=(0, -hd - 0.35, sz + 0.45), bevel=0.08))
    parts.append(c.box((0.08, 0.5, 0.08), "wood_dark", pos=(0, -hd - 0.05, sz)))
    points = {point: (0, cabin_y, cabin_z), "Wheel": (0, wy, wz)}
    if lamp:
        # A bracket off the front corner post for the station lamp.
        lx, ly, lz = lamp
        beam((hw - 0.2, ly, eave - 0.3), (lx, ly - 0.0, lz - 0.35), 0.1, "metal_dark", parts)
        parts.append(c.box((0.3, 0.3, 0.08), "metal_dark", pos=(lx, ly, lz - 0.35)))
        points["Lamp"] = lamp
    c.point_colors(c.mesh_object("Station", parts))
    for name, p in points.items():
        c.empty(name, p)
    return ridge


def roof_distant(width, depth, eave, rise, overhang, parts, col="roof_blue"):
    """The roof as the distance shows it: on each side the blue board (its top, ends and eave
    edge; its underside never faces a camera above it) under the snow and its roll, and a ridge
    of snow. The board reaches out over the full roof's gable boards, so both are as long."""
    hw, hd = width / 2, depth / 2
    slope = rise / (hw + overhang)
    ridge = eave + rise
    y0, y1 = -hd - overhang, hd + overhang
    for sx in (-1, 1):
        board = slab(sx * (hw + overhang), eave - slope * overhang, 0, ridge, y0 - 0.08, y1 + 0.08,
                     ROOF_T, col)
        parts.append(c.Part(board.faces[1:5], col))
        lift = ROOF_T / math.cos(math.atan(slope))
        snow = slab(sx * (hw + overhang + 0.05), eave - slope * overhang + lift - 0.02, 0,
                    ridge + lift, y0 + 0.08, y1 - 0.08, SNOW_T, "snow")
        parts.append(c.Part(snow.faces[1:5], "snow"))
        # The snow rolled over the eave, square in section, so the blue edge stays a thin line.
        parts.append(roll(depth + 2 * overhang - 0.2, 0.22, "snow",
                          (sx * (hw + overhang + 0.02), 0, eave - slope * overhang + 0.11), n=4))
    # The ridge: the top half of the full roof's snow roll, its flat side down in the snow.
    r, n = 0.28, 4
    ln = depth + 2 * overhang - 0.1
    z = ridge + ROOF_T + 0.2
    arc = [(r * math.cos(math.pi * k / n), z + r * math.sin(math.pi * k / n)) for k in range(n + 1)]
    front = [Vector((x, -ln / 2, h)) for x, h in arc]
    back = [Vector((x, ln / 2, h)) for x, h in arc]
    faces = [[front[k], back[k], back[k + 1], front[k + 1]] for k in range(n)]
    faces.append(front)
    faces.append(list(reversed(back)))
    parts.append(c.Part(faces, "snow"))
    return ridge


def station_distant(width, depth, deck, eave, wz, wy, parts):
    """A station where it is a few dozen pixels across: the same blocks of colour and the same
    outline, without what is a couple of pixels or less (boards, railings, beams, spokes, the
    sign's frame and snow, the lamp bracket)."""
    hw, hd = width / 2, depth / 2
    # The footing and the deck, one step up at the front.
    parts += c.shell((width + 0.2, depth + 0.2, deck - 0.15), "stone",
                     pos=(0, 0, (deck - 0.15) / 2), drop=("bottom",))
    parts += c.shell((width, depth, 0.15), "wood_light", pos=(0, 0, deck - 0.075), drop=("bottom",))
    parts += c.shell((2.0, 0.7, 0.3), "wood", pos=(hw - 1.4, -hd - 0.345, 0.15),
                     drop=("bottom", "back"))
    # The engine house, its lit window and its door painted on its front.
    back = depth * 0.28
    parts += c.shell((width - 0.4, back, eave - deck), "wall", pos=(0, hd - back / 2 - 0.1,
                                                                  (eave + deck) / 2),
                     drop=("bottom",))
    yb = hd - back - 0.1
    parts += c.shell((1.3, 0.02, 0.8), "window_lit", pos=(-hw + 1.6, yb - 0.01, 2.5),
                     keep=("front",))
    parts += c.shell((1.0, 0.02, 2.1), "wood", pos=(hw - 1.3, yb - 0.01, deck + 1.05),
                     keep=("front",))
    # The posts and the front board under the roof.
    for sx in (-1, 1):
        for py in (-hd + 0.2, 0.0):
            parts += c.shell((0.28, 0.28, eave - deck), "wood_dark",
                             pos=(sx * (hw - 0.2), py, (eave + deck) / 2), drop=("bottom", "top"))
    parts += c.shell((width - 0.4, 0.1, eave - 4.0 + 0.3), "wood_dark",
                     pos=(0, -hd + 0.2, eave - 0.15), drop=("bottom",))
    ridge = roof_distant(width, depth, eave, 1.9, 0.5, parts)
    # The bull wheel, its rim in eight sides, open below (a camera above never sees under it)
    # and without spokes, and the post it hangs from.
    rim((0, wy, wz), 1.4, 8, parts, underside=False)
    parts += c.shell((0.56, 0.56, eave - wz + 0.15), "metal_dark",
                     pos=(0, wy, (eave + wz) / 2 - 0.125), drop=("bottom", "top"))
    # The sign: its cream face with the little red cabin on it.
    sz = eave + 0.6
    parts += c.shell((1.8, 0.1, 0.6), "cream", pos=(0, -hd - 0.4, sz), drop=("bottom",),
                     back="wood_dark")
    parts += c.shell((0.4, 0.02, 0.36), "red", pos=(0, -hd - 0.46, sz - 0.06), keep=("front",))
    return ridge


CABIN_GRIP = 0.8 + 0.12 + 1.1    # the cabin's grip above its middle


def pylon(cable_height, distant=False):
    """A pylon whose sheaves carry the cable at `cable_height` above its foot."""
    height = cable_height - 1.65   # the lattice's top, under the head
    parts = []
    base, top = 1.4, 0.45
    legs = [(sx, sy) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]

    def at(z, sx, sy):
        h = base + (top - base) * z / height
        return (sx * h, sy * h, z)

    if distant:
        pylon_distant(height, base, top, legs, at, parts)
        c.point_colors(c.mesh_object("Pylon", parts))
        c.empty("Saddle", (0, 0, height + 1.65))
        return

    for sx, sy in legs:
        parts.append(c.box((0.9, 0.9, 0.5), "stone", pos=(sx * base, sy * base, 0.25)))
        beam(at(0.3, sx, sy), at(height, sx, sy), 0.22, "metal", parts)
    n = max(3, int(round(height / 3.0)))
    for i in range(n):
        z0, z1 = 0.5 + (height - 0.8) * i / n, 0.5 + (height - 0.8) * (i + 1) / n
        for k in range(4):
            a, b = legs[k], legs[(k + 1) % 4]
            beam(at(z1, *a), at(z1, *b), 0.1, "metal", parts)
            if i % 2 == 0:
                beam(at(z0, *a), at(z1, *b), 0.08, "metal_dark", parts)
            else:
                beam(at(z0, *b), at(z1, *a), 0.08, "metal_dark", parts)
    # The head: a platform, the cross arm and the sheave trains.
    parts.append(c.box((1.3, 1.3, 0.25), "metal_dark", pos=(0, 0, height + 0.12)))
    parts.append(c.box((5.0, 0.45, 0.45), "yellow", pos=(0, 0, height + 0.45)))
    parts.append(c.box((5.2, 0.5, 0.08), "snow", pos=(0, 0, height + 0.71), bevel=0.1))
    parts.append(c.box((0.3, 0.3, 1.0), "yellow", pos=(0, 0, height + 0.9)))
    for x in (-2.2, 0.0, 2.2):
        parts.append(c.box((0.16, 2.0, 0.2), "metal_dark", pos=(x, 0, height + 1.35)))
        for y in (-0.7, 0.0, 0.7):
            parts.append(c.cylinder(0.22, 0.1, "red", n=10, pos=(x - 0.05, y, height + 1.42),
                                    rot=(0, 90, 0), smooth=False))
    for x in (-2.2, 2.2):
        parts.append(c.box((0.2, 0.2, 0.75), "metal_dark", pos=(x, 0, height + 0.95)))
    # A maintenance ladder up one face.
    beam((0.5, -base - 0.05, 0.5), (0.5, -top - 0.05, height), 0.05, "metal_dark", parts)
    c.point_colors(c.mesh_object("Pylon", parts))
    c.empty("Saddle", (0, 0, height + 1.65))


def strut(a, b, w, d, n, col):
    """A flat member from point a to point b, w wide across the plane whose normal is n and d
    thick through it: its two broad faces alone, the one towards n and the one away, so that it
    shows from outside a lattice side and from inside it, through the tower. Its ends are inside
    the legs and its edges under a pixel, so neither has faces."""
    a, b, n = Vector(a), Vector(b), Vector(n).normalized()
    u = n.cross(b - a).normalized() * (w / 2)
    o = n * (d / 2)
    return c.Part([[a + u + o, a - u + o, b - u + o, b + u + o],
                   [a + u - o, b + u - o, b - u - o, a - u - o]], col)


def slat(a, b, w, col):
    """A level member from point a to point b as its top alone, w wide: from a camera above it
    shows as wide from every side, whether on the near side of the tower or the far one."""
    a, b = Vector(a), Vector(b)
    u = Vector((0, 0, 1)).cross(b - a).normalized() * (w / 2)
    return c.Part([[a + u, a - u, b - u, b + u]], col)


def pylon_distant(height, base, top, legs, at, parts):
    """The pylon where its members are a pixel or so wide: an open lattice as light as the full
    pylon's, on the footings and under the head's blocks of colour, each sheave train one red
    block on its beam; no ladder. The legs lean in with the tower and thin towards the head.
    Each side has one diagonal a bay in four bays, turning the other way in the next bay as the
    full pylon's do, so the near side's and the far side's cross as they do there; a ring ties
    the legs together a quarter and three quarters of the way up."""
    for sx, sy in legs:
        parts += c.shell((0.9, 0.9, 0.5), "stone", pos=(sx * base, sy * base, 0.25),
                         drop=("bottom",))
    # The legs, from inside their footings up under the platform: their four sides only.
    for sx, sy in legs:
        lo = [Vector(at(0.3, sx, sy)) + Vector((dx * 0.12, dy * 0.12, 0)) for dx, dy in legs]
        hi = [Vector(at(height, sx, sy)) + Vector((dx * 0.09, dy * 0.09, 0)) for dx, dy in legs]
        parts.append(c.Part([[lo[k], lo[(k + 1) % 4], hi[(k + 1) % 4], hi[k]] for k in range(4)],
                            "metal"))
    # The bracing, from leg to leg over the full pylon's span. A diagonal is flat in its side,
    # so it narrows as that side turns away from the camera where a square beam would not: it is
    # wider than the full pylon's to weigh as much, fewer as they are.
    n = 4
    zs = [0.5 + (height - 0.8) * i / n for i in range(n + 1)]
    for k in range(4):
        a, b = legs[k], legs[(k + 1) % 4]
        normal = (Vector(at(0, *b)) - Vector(at(0, *a))).cross(
            Vector(at(height, *a)) - Vector(at(0, *a)))
        for i in range(n):
            p, q = (a, b) if i % 2 == 0 else (b, a)
            parts.append(strut(at(zs[i], *p), at(zs[i + 1], *q), 0.14, 0.04, normal,
                               "metal_dark"))
        for i in (1, 3):
            parts.append(slat(at(zs[i], *a), at(zs[i], *b), 0.14, "metal"))
    parts += c.shell((1.3, 1.3, 0.25), "metal_dark", pos=(0, 0, height + 0.12), drop=("bottom",))
    parts += c.shell((5.0, 0.45, 0.45), "yellow", pos=(0, 0, height + 0.45),
                     drop=("bottom", "top"))
    parts += c.shell((5.2, 0.5, 0.08), "snow", pos=(0, 0, height + 0.71), drop=("bottom",))
    parts += c.shell((0.3, 0.3, 1.0), "yellow", pos=(0, 0, height + 0.9), drop=("bottom", "top"))
    for x in (-2.2, 2.2):
        parts += c.shell((0.2, 0.2, 0.75), "metal_dark", pos=(x, 0, height + 0.95),
                         drop=("bottom", "top"))
    for x in (-2.2, 0.0, 2.2):
        parts += c.shell((0.16, 2.0, 0.2), "metal_dark", pos=(x, 0, height + 1.35),
                         drop=("bottom",))
        parts += c.shell((0.1, 1.84, 0.2), "red", pos=(x, 0, height + 1.54), drop=("bottom",))


def cabin():
    s = 1.6
    h = s / 2
    parts = []
    # The body: rounded red box, a white band with windows all round, a darker base and a cap.
    parts.append(c.box((s, s, 0.55), "red", pos=(0, 0, -h + 0.275), bevel=0.22))
    parts.append(c.box((s - 0.1, s - 0.1, 0.1), "red_dark", pos=(0, 0, -h + 0.02), bevel=0.2))
    parts.append(c.box((s, s, 0.25), "red", pos=(0, 0, h - 0.125), bevel=0.22))
    parts.append(c.box((s - 0.2, s - 0.2, 0.12), "white", pos=(0, 0, h + 0.04), bevel=0.18))
    parts.append(c.box((s - 0.5, s - 0.5, 0.05), "snow", pos=(0, 0, h + 0.12), bevel=0.14))
    band_z0, band_z1 = -h + 0.55, h - 0.25
    bz = (band_z0 + band_z1) / 2
    bh = band_z1 - band_z0
    parts.append(c.box((s - 0.04, s - 0.04, bh), "glass_blue", pos=(0, 0, bz), bevel=0.2))
    # Window posts at the corners and the middle of each side.
    for sx in (-1, 1):
        for sy in (-1, 1):
            parts.append(c.box((0.16, 0.16, bh), "white", pos=(sx * (h - 0.1), sy * (h - 0.1), bz),
                               rot=(0, 0, 45)))
    for ang in range(4):
        a = math.radians(90 * ang)
        parts.append(c.box((0.08, 0.08, bh), "white",
                           pos=((h - 0.01) * math.sin(a), (h - 0.01) * -math.cos(a), bz)))
    # A yellow stripe and a number plate on the front.
    parts.append(c.box((s + 0.02, s + 0.02, 0.08), "yellow", pos=(0, 0, -h + 0.4), bevel=0.23))
    parts.append(c.box((0.3, 0.04, 0.18), "white", pos=(0, -h - 0.01, -h + 0.22)))
    # The hanger: a post from the roof, an arm bending over the top and the grip.
    top = h + 0.12
    grip_z = CABIN_GRIP
    parts.append(c.cylinder(0.07, 0.75, "metal_dark", n=8, pos=(0, 0, top), smooth=False))
    beam((0, 0, top + 0.7), (0.35, 0, top + 0.95), 0.1, "metal_dark", parts)
    beam((0.35, 0, top + 0.95), (0.0, 0, grip_z - 0.05), 0.1, "metal_dark", parts)
    parts.append(c.box((0.3, 0.4, 0.16), "metal", pos=(0, 0, grip_z - 0.06)))
    parts.append(c.cylinder(0.1, 0.46, "red_dark", n=8, pos=(0, -0.23, grip_z - 0.02),
                            rot=(-90, 0, 0), smooth=False))
    c.point_colors(c.mesh_object("Cabin", parts))
    c.empty("Grip", (0, 0, grip_z))


def main():
    path = c.out_path()
    args = c.script_args()
    which = args[0] if args else "cabin"
    # `distant` follows the sizes: `base 8 5 distant`, `pylon 17 distant`.
    distant = len(args) > 1 and args[-1] == "distant"
    nums = [float(a) for a in args[1:-1 if distant else None]]
    c.reset()
    if which == "base":
        w, d = nums if nums else (8.0, 5.0)
        # Today's lamp hangs 3.5 m right of the station's middle, at its front, 4.8 m up.
        station(w, d, 3.0, (3.5, -d / 2, 4.8), "CabinStart", -1.5, distant)
    elif which == "top":
        w, d = nums if nums else (6.0, 5.0)
        station(w, d, 2.5, None, "CabinEnd", 0.0, distant)
    elif which == "pylon":
        pylon(nums[0] if nums else 17.0, distant)
    elif which == "cabin":
        if distant:
            raise SystemExit("cable.py: the cabin has no distant twin")
        cabin()
    else:
        raise SystemExit(f"cable.py: unknown part {which!r} (base, top, pylon, cabin)")
    c.export(path)
    c.report(path)


if __name__ == "__main__":
    main()
