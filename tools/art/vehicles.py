"""The resort's vehicles: the snow plough (rigged), its blade, the snow heap it carries, and the
three car bodies of the visitors' cars.

    blender -b -t 1 --factory-startup --python tools/art/vehicles.py -- OUT.glb KIND [VARIANT] [TWIN]

KIND is plough, blade, heap or car (VARIANT a: hatchback, b: estate with skis, c: small van);
TWIN is shadow or distant. `shadow` after a plough or a car makes the outline the sun's shadow
map draws instead of it (`plough_shadow`, `car_a_shadow`): the body's shapes and plain wheels, a
plough's on its rig.
`distant` after the plough makes the plain twin the game draws where it is a few pixels tall
(`plough_distant`): frame, bumpers, cab with its windows as flat panes, bed, mudguards, lights,
beacon and exhaust as blocks of their colours, and eight-sided wheels with their hubs; on the
same rig with the same clips and named points, each part on its full counterpart's bone.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

# Local (u, v, w) -> world (Y, Z, X): a side profile drawn in Y (front is -Y) and Z, extruded
# across the width.
SIDE = Matrix(((0, 0, 1, 0), (1, 0, 0, 0), (0, 1, 0, 0), (0, 0, 0, 1)))


def side(profile, width, col, x=0.0, bone=None, smooth=False):
    """A profile in (y, z), counter-clockwise seen from +X, extruded over `width` across X."""
    part = c.prism(profile, -width / 2, width / 2, col, bone=bone, smooth=smooth)
    return part.transformed(Matrix.Translation(Vector((x, 0, 0))) @ SIDE)


def tyre(r, width, pos, bone=None, knobs=14, tread="rubber", hub="metal", hub_r=None):
    """A wheel on an axle along X: a knobbly tyre and a hub on its outer side."""
    ring = []
    for i in range(knobs * 2):
        a = math.pi * i / knobs
        rr = r if i % 2 == 0 else r * 0.9
        ring.append((rr * math.cos(a), rr * math.sin(a)))
    outer = 1 if pos[0] > 0 else -1
    # The side walls are fans around the axle: a concave cap of many corners triangulates badly.
    band = c.prism(ring, -width / 2, width / 2, tread, caps=False)
    n = len(ring)
    for z in (-width / 2, width / 2):
        centre = Vector((0, 0, z))
        for i in range(n):
            a = Vector((ring[i][0], ring[i][1], z))
            b2 = Vector((ring[(i + 1) % n][0], ring[(i + 1) % n][1], z))
            band.faces.append([centre, a, b2] if z > 0 else [centre, b2, a])
    parts = [band.transformed(c._m(pos, (0, 90, 0)))]
    parts[0].bone = bone
    hr = hub_r or r * 0.5
    hub_pos = (pos[0] + outer * (width / 2 - 0.01), pos[1], pos[2])
    parts.append(c.cylinder(hr, 0.04, hub, n=8, pos=hub_pos, rot=(0, 90 * outer, 0),
                            smooth=False, bone=bone))
    parts.append(c.cylinder(hr * 0.35, 0.07, "metal_dark", n=6, pos=hub_pos,
                            rot=(0, 90 * outer, 0), smooth=False, bone=bone))
    return parts


# ---------------------------------------------------------------------------------------------
# The plough: 2.4 m wide, 3.6 m long chassis, cab at the front (-Y), bed behind it.

WHEELS = {"WheelFL": (-1.25, -1.1), "WheelFR": (1.25, -1.1), "WheelBL": (-1.25, 1.1),
          "WheelBR": (1.25, 1.1)}
WHEEL_R = 0.42
BED_FLOOR = 0.95


def plough():
    b = "Body"
    o, od = "plough_orange", "plough_orange_dark"
    parts = [
        # Frame and bumpers.
        c.box((2.0, 3.5, 0.3), "metal_dark", pos=(0, 0.05, 0.6), bone=b),
        c.box((2.3, 0.22, 0.26), "metal_dark", pos=(0, -1.82, 0.62), bone=b),
        c.box((1.0, 0.25, 0.2), "metal", pos=(0, -1.9, 0.55), bone=b),  # the blade's mount
        c.box((2.2, 0.15, 0.22), "metal_dark", pos=(0, 1.78, 0.6), bone=b),
        # Cab: the lower body, the window band and the roof.
        c.box((2.2, 1.55, 0.75), o, pos=(0, -1.0, 1.12), bevel=0.12, bone=b),
        c.box((2.0, 1.4, 0.68), o, pos=(0, -0.95, 1.83), bevel=0.1, bone=b),
        c.box((2.12, 1.5, 0.16), od, pos=(0, -0.95, 2.24), bevel=0.12, bone=b),
        # Windows: windscreen, side windows, rear window.
        c.box((1.7, 0.04, 0.5), "glass_deep", pos=(0, -1.66, 1.84), bone=b),
        c.box((0.04, 1.0, 0.48), "glass_deep", pos=(-1.01, -1.0, 1.84), bone=b),
        c.box((0.04, 1.0, 0.48), "glass_deep", pos=(1.01, -1.0, 1.84), bone=b),
        c.box((1.5, 0.04, 0.4), "glass_deep", pos=(0, -0.24, 1.86), bone=b),
        # Face: grille, headlights, a stripe.
        c.box((1.0, 0.04, 0.36), "metal_dark", pos=(0, -1.79, 1.05), bone=b),
        c.box((2.22, 1.57, 0.08), "butter", pos=(0, -1.0, 1.38), bevel=0.12, bone=b),
        c.cylinder(0.15, 0.05, "headlight", n=10, pos=(-0.78, -1.77, 1.08), rot=(90, 0, 0),
                   smooth=False, bone=b),
        c.cylinder(0.15, 0.05, "headlight", n=10, pos=(0.78, -1.77, 1.08), rot=(90, 0, 0),
                   smooth=False, bone=b),
        c.box((0.3, 0.05, 0.12), "amber", pos=(-0.78, -1.78, 0.84), bone=b),
        c.box((0.3, 0.05, 0.12), "amber", pos=(0.78, -1.78, 0.84), bone=b),
        # Mirrors.
        c.box((0.1, 0.08, 0.24), "metal_dark", pos=(-1.18, -1.5, 1.85), bone=b),
        c.box((0.1, 0.08, 0.24), "metal_dark", pos=(1.18, -1.5, 1.85), bone=b),
        # Beacon on the roof.
        c.cylinder(0.2, 0.08, "metal_dark", n=10, pos=(0, -0.95, 2.32), smooth=False, bone=b),
        c.sphere(0.16, "amber", pos=(0, -0.95, 2.4), rings=4, segments=10, z_min=0.0, bone=b),
        c.cylinder(0.16, 0.1, "amber", n=10, pos=(0, -0.95, 2.4), smooth=False, bone=b,
                   caps=False),
        # Exhaust stack behind the cab.
        c.cylinder(0.07, 1.5, "metal", n=8, pos=(0.95, -0.18, 1.0), bone=b),
        c.cylinder(0.09, 0.12, "metal_dark", n=8, pos=(0.95, -0.18, 2.45), bone=b),
        # The bed: floor, sides and tailgate, with a darker inside.
        c.box((2.3, 2.0, 0.2), od, pos=(0, 0.8, BED_FLOOR - 0.1), bone=b),
        c.box((0.12, 2.0, 0.55), o, pos=(-1.09, 0.8, BED_FLOOR + 0.27), bone=b),
        c.box((0.12, 2.0, 0.55), o, pos=(1.09, 0.8, BED_FLOOR + 0.27), bone=b),
        c.box((2.3, 0.12, 0.55), o, pos=(0, 1.74, BED_FLOOR + 0.27), bone=b),
        c.box((2.06, 0.1, 0.5), od, pos=(0, -0.15, BED_FLOOR + 0.25), bone=b),
        c.box((0.16, 2.04, 0.07), "butter", pos=(-1.09, 0.8, BED_FLOOR + 0.57), bone=b),
        c.box((0.16, 2.04, 0.07), "butter", pos=(1.09, 0.8, BED_FLOOR + 0.57), bone=b),
        c.box((2.34, 0.16, 0.07), "butter", pos=(0, 1.74, BED_FLOOR + 0.57), bone=b),
        c.box((2.06, 0.06, 0.3), "metal_dark", pos=(0, 1.81, BED_FLOOR + 0.2), bone=b),
        # Tail lights.
        c.box((0.22, 0.05, 0.14), "tail_light", pos=(-0.9, 1.82, 0.65), bone=b),
        c.box((0.22, 0.05, 0.14), "tail_light", pos=(0.9, 1.82, 0.65), bone=b),
    ]
    # Mudguards over the wheels.
    for name, (x, y) in WHEELS.items():
        parts.append(c.box((0.5, 1.05, 0.1), "metal_dark", pos=(x * 0.98, y, 0.9), bone=b))
        parts += tyre(WHEEL_R, 0.42, (x, y, WHEEL_R), bone=name, hub="yellow")
    bones = [("Body", (0, 0, 0.6), (0, 0, 1.4), None)]
    for name, (x, y) in WHEELS.items():
        bones.append((name, (x, y, WHEEL_R), (x + (0.3 if x > 0 else -0.3), y, WHEEL_R), None))
    return parts, bones


def plough_outline():
    """The plough as the sun's shadow map sees it: chassis, cab, bed and plain wheels, on the
    same rig (its wheels turn with the plough's)."""
    b = "Body"
    o = "plough_orange"
    # Every part within the plough's own surfaces, so that none of them shades the plough
    # where the sun reaches it; the bed stays open, for the load in it.
    parts = [
        c.box((2.0, 3.5, 0.3), "metal_dark", pos=(0, 0.05, 0.6), bone=b),  # the frame
        c.box((2.2, 1.55, 0.75), o, pos=(0, -1.0, 1.12), bevel=0.12, bone=b),  # the cab
        c.box((2.0, 1.4, 0.83), o, pos=(0, -0.95, 1.9), bevel=0.1, bone=b),  # to its roof
        c.box((2.3, 2.0, 0.2), o, pos=(0, 0.8, BED_FLOOR - 0.1), bone=b),  # the bed
        c.box((0.12, 2.0, 0.55), o, pos=(-1.09, 0.8, BED_FLOOR + 0.27), bone=b),
        c.box((0.12, 2.0, 0.55), o, pos=(1.09, 0.8, BED_FLOOR + 0.27), bone=b),
        c.box((2.3, 0.12, 0.55), o, pos=(0, 1.74, BED_FLOOR + 0.27), bone=b),
        c.box((2.06, 0.1, 0.5), o, pos=(0, -0.15, BED_FLOOR + 0.25), bone=b),
        c.box((0.1, 0.1, 1.5), "metal", pos=(0.95, -0.18, 1.75), bone=b),  # the exhaust
        c.box((0.26, 0.26, 0.18), "amber", pos=(0, -0.95, 2.41), bone=b),  # the beacon
    ]
    for name, (x, y) in WHEELS.items():
        parts.append(c.cylinder(WHEEL_R - 0.03, 0.4, "rubber", n=8, pos=(x - 0.2, y, WHEEL_R),
                                rot=(0, 90, 0), smooth=False, bone=name))
    return parts


def plough_distant():
    """The plough where it is a few pixels long, on the same rig: its blocks with only the faces
    the game's camera sees (none underneath, none against another block), the windows and
    lights as panes on them, no bevels, stripe, mirrors or knobs on the tyres. The tail lights,
    which the full model's bumper all but hides, are left out."""
    b = "Body"
    o, od = "plough_orange", "plough_orange_dark"
    low = ("bottom",)
    parts = []
    # Frame, bumpers and the blade's mount.
    parts += c.shell((2.0, 3.5, 0.3), "metal_dark", pos=(0, 0.05, 0.6), drop=low, bone=b)
    parts += c.shell((2.3, 0.22, 0.26), "metal_dark", pos=(0, -1.82, 0.62), drop=low + ("back",),
                     bone=b)
    parts += c.shell((1.0, 0.25, 0.2), "metal", pos=(0, -1.9, 0.55), drop=low + ("back",), bone=b)
    parts += c.shell((2.2, 0.15, 0.22), "metal_dark", pos=(0, 1.78, 0.6), drop=low + ("front",),
                     bone=b)
    # The cab: lower body, window band, roof; windscreen, side and rear windows.
    parts += c.shell((2.2, 1.55, 0.75), o, pos=(0, -1.0, 1.12), drop=low, bone=b)
    parts += c.shell((2.0, 1.4, 0.68), o, pos=(0, -0.95, 1.83), drop=low + ("top",), bone=b)
    parts += c.shell((2.12, 1.5, 0.16), od, pos=(0, -0.95, 2.24), drop=low, bone=b)
    parts += c.shell((1.7, 0.02, 0.5), "glass_deep", pos=(0, -1.66, 1.84), keep=("front",), bone=b)
    for sx, face in ((-1, "left"), (1, "right")):
        parts += c.shell((0.02, 1.0, 0.48), "glass_deep", pos=(sx * 1.01, -1.0, 1.84), keep=(face,),
                         bone=b)
    parts += c.shell((1.5, 0.02, 0.4), "glass_deep", pos=(0, -0.24, 1.86), keep=("back",), bone=b)
    # Its face: grille, headlights and indicators; the beacon and the exhaust stack.
    parts += c.shell((1.0, 0.02, 0.36), "metal_dark", pos=(0, -1.78, 1.05), keep=("front",), bone=b)
    for sx in (-1, 1):
        parts += c.shell((0.26, 0.02, 0.26), "headlight", pos=(sx * 0.78, -1.8, 1.08),
                         keep=("front",), bone=b)
        parts += c.shell((0.3, 0.02, 0.12), "amber", pos=(sx * 0.78, -1.79, 0.84), keep=("front",),
                         bone=b)
    parts += c.shell((0.3, 0.3, 0.26), "amber", pos=(0, -0.95, 2.43), drop=low, bone=b)
    parts += c.shell((0.14, 0.14, 1.57), "metal", pos=(0.95, -0.18, 1.785), drop=low,
                     top="metal_dark", bone=b)
    # The bed: its floor, sides and tailgate with their butter rims on top, the dark wall at its
    # front and the plate on the tailgate.
    parts += c.shell((2.3, 2.0, 0.2), od, pos=(0, 0.8, BED_FLOOR - 0.1), drop=low + ("front",),
                     bone=b)
    for sx in (-1, 1):
        parts += c.shell((0.12, 2.0, 0.55), o, pos=(sx * 1.09, 0.8, BED_FLOOR + 0.27),
                         keep=("left", "right", "top"), top="butter", bone=b)
    parts += c.shell((2.3, 0.12, 0.55), o, pos=(0, 1.74, BED_FLOOR + 0.27),
                     keep=("front", "back", "top"), top="butter", bone=b)
    parts += c.shell((2.06, 0.1, 0.5), od, pos=(0, -0.15, BED_FLOOR + 0.25), keep=("back", "top"),
                     bone=b)
    parts += c.shell((2.06, 0.02, 0.3), "metal_dark", pos=(0, 1.81, BED_FLOOR + 0.2),
                     keep=("back",), bone=b)
    # Mudguards over the wheels; the wheels as eight-sided drums with a yellow hub on the outer
    # side (the inner side faces the frame).
    for name, (x, y) in WHEELS.items():
        outer = 1 if x > 0 else -1
        parts += c.shell((0.5, 1.05, 0.1), "metal_dark", pos=(x * 0.98, y, 0.9),
                         drop=low + ("left" if outer > 0 else "right",), bone=b)
        parts.append(c.cylinder(WHEEL_R, 0.42, "rubber", n=8, pos=(x - 0.21, y, WHEEL_R),
                                rot=(0, 90, 0), smooth=False, caps=False, bone=name))
        for r, n, cx, col in ((WHEEL_R, 8, x + outer * 0.21, "rubber"),
                              (WHEEL_R * 0.5, 6, x + outer * 0.25, "yellow")):
            ring = [Vector((cx, y + yy, WHEEL_R + zz)) for yy, zz in c.circle(r, n)]
            parts.append(c.Part([ring if outer > 0 else list(reversed(ring))], col, bone=name))
    return parts


def shake(frames, amp, rot_amp, seed):
    """Body keys: a small, repeatable jitter up and down with a little roll and pitch; the
    last key is the first."""
    out = {}
    for i, f in enumerate(frames):
        if i == 0 or i == len(frames) - 1:
            out[f] = ((0, 0, 0), (0, 0, 0), (1, 1, 1))
            continue
        u = math.sin(i * 2.39996 + seed)
        v = math.sin(i * 1.7 + 2 * seed)
        # The body bone points up: its local Y is the world's Z.
        out[f] = ((0, amp * u, 0), (rot_amp * v, 0, rot_amp * u * 0.6), (1, 1, 1))
    return out


def plough_clips(rig):
    idle = shake(list(range(0, 25, 2)), 0.012, 0.25, 0.5)
    c.clip(rig, "Idle", {f: {"Body": k} for f, k in idle.items()}, 24)
    body = shake(list(range(0, 13, 1)), 0.02, 0.5, 1.3)
    drive = {}
    for f in range(0, 13):
        # One full turn forwards (the tyre's top towards -Y) over the clip; the bone's Y is X.
        a = 360.0 * f / 12
        pose = {"Body": body[f]}
        for name in WHEELS:
            pose[name] = ((0, 0, 0), (0, a if WHEELS[name][0] > 0 else -a, 0), (1, 1, 1))
        drive[f] = pose
    c.clip(rig, "Drive", drive, 12)


# ---------------------------------------------------------------------------------------------
# The blade: a curved mouldboard 2.6 m wide and 0.9 m high, centred on its origin.


def blade():
    w, h = 2.6, 0.9
    n = 6
    front, back = [], []
    for i in range(n + 1):
        t = i / n
        z = -h / 2 + h * t
        # The face curls forwards at the top (towards -Y): a concave front.
        y = 0.1 - 0.34 * (1 - math.cos(t * math.pi / 2)) + 0.04 * t
        front.append((y, z))
        back.append((y + 0.07, z))
    # Counter-clockwise seen from +X: down the front face, then up the back.
    parts = [side(list(reversed(front)) + back, w, "yellow")]
    # Dark cutting edge along the bottom, end plates and braces behind.
    parts.append(c.box((w + 0.04, 0.14, 0.1), "rubber", pos=(0, 0.06, -h / 2 + 0.03)))
    for x in (-w / 2 - 0.03, w / 2 + 0.03):
        plate = [(0.12, -h / 2), (0.16, -h / 2 + 0.5), (0.0, h / 2), (-0.12, h / 2 - 0.05),
                 (-0.1, -h / 2 + 0.05)]
        parts.append(side(plate, 0.05, "mustard", x=x))
    for x in (-0.8, 0.0, 0.8):
        parts.append(c.box((0.1, 0.12, 0.7), "metal_dark", pos=(x, 0.16, -0.02)))
    parts.append(c.box((1.9, 0.1, 0.1), "metal_dark", pos=(0, 0.2, 0.1)))
    # Reflective chevrons on the front face.
    for x in (-1.0, 1.0):
        parts.append(c.box((0.3, 0.03, 0.1), "red", pos=(x, -0.03, 0.02)))
    return parts


def heap():
    """A soft lumpy mound, 1.6 x 1.4 m and 0.3 m high, its base on the origin."""
    return [
        c.lumpy_sphere(1.0, "snow", scale=(0.8, 0.7, 0.26), rings=4, segments=14, amp=0.12,
                       seed=3, z_min=0.0),
        c.lumpy_sphere(0.3, "snow", pos=(0.25, -0.15, 0.14), scale=(1.2, 1.0, 0.5), rings=3,
                       segments=8, amp=0.15, seed=5, z_min=0.0),
        c.lumpy_sphere(0.26, "snow_shade", pos=(-0.35, 0.25, 0.1), scale=(1.1, 1.0, 0.55),
                       rings=3, segments=8, amp=0.15, seed=7, z_min=0.0),
    ]


# ---------------------------------------------------------------------------------------------
# Cars: bodies about 2.0 x 4.0 m and 1.6-1.9 m high, front at -Y.

CARS = {
    # body colour, trim colour, roof line, kind
    "a": ("coral", "red_dark"),
    "b": ("sky", "blue"),
    "c": ("butter", "mustard"),
}


def car_shape(variant):
    """A car's side profiles (in (y, z)): the body, the glass cabin, the roof; and where the
    pillars between its windows stand."""
    if variant == "a":  # hatchback: short nose, tall rounded cabin, cut-off tail
        lower = [(-2.0, 0.35), (1.95, 0.35), (2.0, 0.5), (1.98, 1.0), (1.8, 1.08), (-1.4, 1.05),
                 (-1.95, 0.9), (-2.02, 0.6)]
        cab = [(-1.0, 1.0), (1.75, 1.0), (1.72, 1.55), (1.45, 1.68), (-0.15, 1.68), (-0.75, 1.15)]
        roof = [(-0.2, 1.64), (1.5, 1.64), (1.72, 1.58), (1.5, 1.74), (-0.15, 1.74)]
        pillars = [0.65]
    elif variant == "b":  # estate: long flat roof to the back, skis on the rails
        lower = [(-2.0, 0.35), (1.98, 0.35), (2.02, 0.55), (2.0, 1.0), (1.9, 1.06), (-1.3, 1.02),
                 (-1.95, 0.85), (-2.02, 0.6)]
        cab = [(-1.05, 1.0), (1.9, 1.0), (1.88, 1.52), (1.75, 1.6), (-0.2, 1.6), (-0.8, 1.12)]
        roof = [(-0.25, 1.56), (1.8, 1.56), (1.9, 1.52), (1.78, 1.66), (-0.2, 1.66)]
        pillars = [0.45, 1.25]
    else:  # small van: boxy, tall, short bonnet
        lower = [(-2.0, 0.38), (1.98, 0.38), (2.02, 0.55), (2.0, 1.1), (-1.6, 1.1), (-1.98, 0.95),
                 (-2.02, 0.6)]
        cab = [(-1.55, 1.08), (1.96, 1.08), (1.96, 1.64), (1.85, 1.7), (-0.9, 1.7), (-1.45, 1.2)]
        roof = [(-0.95, 1.66), (1.9, 1.66), (1.98, 1.62), (1.9, 1.76), (-0.9, 1.76)]
        pillars = [-0.1, 0.8]
    return lower, cab, roof, pillars


CAR_WIDTH = 1.9


def car(variant):
    body, trim = CARS[variant]
    W = CAR_WIDTH
    parts = []
    lower, cab, roof, pillars = car_shape(variant)
    parts.append(side(lower, W, body))
    parts.append(side(cab, W - 0.16, "glass_deep"))
    parts.append(side(roof, W - 0.1, body))
    if variant == "c":
        # The van's back is panelled: only the front door windows are glass.
        parts.append(side([(0.85, 1.06), (1.97, 1.06), (1.97, 1.67), (0.85, 1.67)], W - 0.1, body))
        parts.append(c.box((W - 0.12, 0.04, 0.4), "glass_deep", pos=(0, 1.98, 1.45)))
    # Pillars between the windows, front bumper, back bumper, lights.
    for y in pillars:
        parts.append(c.box((W - 0.12, 0.14, 0.7), body, pos=(0, y, 1.35)))
    parts.append(c.box((W + 0.04, 0.18, 0.18), "metal_dark", pos=(0, -2.0, 0.5), bevel=0.06))
    parts.append(c.box((W + 0.04, 0.18, 0.18), "metal_dark", pos=(0, 2.0, 0.5), bevel=0.06))
    for x in (-0.65, 0.65):
        parts.append(c.cylinder(0.13, 0.05, "headlight", n=10, pos=(x, -2.0, 0.78),
                                rot=(90, 0, 0), smooth=False))
        parts.append(c.box((0.3, 0.05, 0.14), "tail_light", pos=(x, 2.02, 0.85)))
    # A stripe along the sides.
    parts.append(c.box((W + 0.02, 3.2, 0.08), trim, pos=(0, 0.0, 0.72)))
    # Mirrors.
    for x in (-1.0, 1.0):
        parts.append(c.box((0.14, 0.1, 0.12), trim, pos=(x, -0.85 if variant != "c" else -1.3,
                                                            1.12)))
    # Wheels.
    for x in (-0.82, 0.82):
        for y in (-1.3, 1.3):
            parts += tyre(0.36, 0.3, (x, y, 0.36), knobs=10, hub="white", hub_r=0.2)
    if variant == "b":
        # Roof rails and a pair of skis.
        top = 1.66
        for x in (-0.6, 0.6):
            parts.append(c.box((0.08, 1.9, 0.06), "metal_dark", pos=(x, 0.8, top + 0.05)))
        for x, col in ((-0.22, "red"), (0.22, "yellow")):
            parts.append(c.box((0.16, 2.1, 0.04), col, pos=(x, 0.8, top + 0.1)))
            parts.append(c.box((0.16, 0.2, 0.04), col, pos=(x, -0.33, top + 0.14), rot=(-25, 0, 0)))
    if variant == "c":
        # A roof box.
        parts.append(c.box((1.2, 1.6, 0.16), "navy", pos=(0, 0.6, 1.84), bevel=0.25))
    return parts


def car_outline(variant):
    """A car as the sun's shadow map sees it: its body, cabin and roof and plain wheels, none
    outside the car's own surfaces."""
    body, _ = CARS[variant]
    W = CAR_WIDTH
    lower, cab, roof, _ = car_shape(variant)
    parts = [side(lower, W, body), side(cab, W - 0.16, body), side(roof, W - 0.1, body)]
    for x in (-0.82, 0.82):
        for y in (-1.3, 1.3):
            parts.append(c.cylinder(0.33, 0.28, "rubber", n=8, pos=(x - 0.14, y, 0.36),
                                    rot=(0, 90, 0), smooth=False))
    return parts


def main():
    out = c.out_path()
    argv = sys.argv[sys.argv.index("--") + 2:]
    kind = argv[0] if argv else "plough"
    # `shadow` after the kind (and a car's variant): the outline the shadow map draws instead;
    # `distant` after the plough: its plain twin for the distance.
    outline = argv[-1:] == ["shadow"] and len(argv) > 1
    distant = argv[-1:] == ["distant"] and len(argv) > 1
    if distant and kind != "plough":
        raise SystemExit(f"vehicles.py: no distant twin of {kind!r} (only of the plough)")
    c.reset()
    if kind == "plough" and outline:
        _, bones = plough()
        rig = c.armature(bones)
        ob = c.mesh_object("Plough", plough_outline())
        c.point_colors(ob)
        c.bind(ob, rig)
        c.finish_rig(rig)  # no clips: the plough's own model poses it
        c.export(out, animations=True)
    elif kind == "plough":
        parts, bones = plough()
        if distant:
            parts = plough_distant()  # the same bones, plainer parts
        rig = c.armature(bones)
        ob = c.mesh_object("Plough", parts)
        c.point_colors(ob)
        c.bind(ob, rig)
        # Where the game hangs things on the plough: the load in the bed, the blade's centre
        # (as today's Blade0), the beacon's light.
        c.point("HeapPoint", (0, 0.8, BED_FLOOR), rig, "Body")
        c.point("BladePoint", (0, -2.2, 0.55), rig, "Body")
        c.point("BeaconPoint", (0, -0.95, 2.5), rig, "Body")
        plough_clips(rig)
        c.finish_rig(rig)
        c.export(out, animations=True)
    else:
        if kind == "car":
            parts = car_outline(argv[1]) if outline else car(argv[1])
        else:
            parts = {"blade": blade, "heap": heap}[kind]()
        names = {"blade": "PloughBlade", "heap": "SnowHeap", "car": "Car"}
        c.point_colors(c.mesh_object(names[kind], parts))
        c.export(out)
    c.report(out)


main()
