"""The resort's people: the player and the customers, one chibi build on one shared rig with one
set of clips, dressed in a look chosen on the command line:

    blender -b -t 1 --factory-startup --python tools/art/person.py -- OUT.glb LOOK [far|distant|shadow|distant_shadow] [key=value ...]

LOOK is one of LOOKS below (player, a .. f); key=value pairs override a look's fields (colours
are palette names or #rrggbb), e.g. `coat=#88ccee hat=earflap`. `far` makes the look's
lower-detail twin for the distance: every round part with a third of the segments and rings
(never fewer than its shape needs), without the cuffs, thumbs and fringe. `shadow` makes the
twin the sun's shadow map draws: the outline alone (coat, limbs, mittens, boots, head, hair that
sticks out, hat), in the fewest segments, without the trims, the face or the small things the
map's texels cannot show. `distant` makes the twin for where a person is a few pixels tall: the
shadow's outline in fewer segments, with flat-ended limbs, the hair and the scarf, the colours
that still tell people apart there besides the coat and the hat. `distant_shadow` makes the
twin the map draws for the distant one, whose shadow on the snow is some 10-15 pixels long:
under a hundred triangles in a few tubes of three and six sides (the coat, the head with the
hat, pigtails or a ponytail, each arm to the wrist, each shin with its boot), each a little
inside what the distant twin shows, so that it never darkens it. Twins are on the same rig, so
one pose drives any of them; the far twin has the same clips, the shadow, distant and distant
shadow ones none (the look's own model poses them).

The person stands 2.0 m tall to the top of the hat (the game scales the player by 1.2), with the
origin between the boots on the ground and the face towards -Y. Each part is bound whole to one
bone (a sleeve to the upper arm, a mitten to the hand), except the coat, which blends from the
hips through the spine to the chest so the body bends without a crack, and the distant shadow's
limbs, whose rings each follow the bone of the part they sit in (an elbow's the forearm, an
ankle's the foot).

Clips, at 24 fps, all looping (the last key repeats the first):
- Idle (48 frames): breathing and a slight sway.
- Walk (16 frames): one stride; the left boot lands at frame 0, the right at frame 8.
- CarryIdle, CarryWalk: Idle and Walk with both forearms held forward at chest height, palms
  up, under a tray in front of the chest.
- Sit (48 frames): seated on a stool 0.7 m above the root, thighs forward, boots swinging
  gently, mittens on the lap.
Every frame of the standing clips is lowered or raised so that the lowest boot sole touches the
ground.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
from mathutils import Euler, Matrix, Vector  # noqa: E402

import common as C  # noqa: E402
from common import Part  # noqa: E402

# Colours of people that the shared palette does not have.
COLOURS = {
    "skin_light": C.hexc("#fbe2d2"),
    "skin_tan": C.hexc("#e2b48e"),
    "skin_deep": C.hexc("#a8734f"),
    "boot_dark": C.hexc("#4b3a30"),
    "sole": C.hexc("#3a3036"),
    "fluff": C.hexc("#fbf6ee"),
    "jeans": C.hexc("#4a5f8f"),
    "plum": C.hexc("#7d4f7a"),
    "teal": C.hexc("#3fa7a0"),
}


def col(c):
    if isinstance(c, str) and c.startswith("#"):
        return C.hexc(c)
    if isinstance(c, str) and c in COLOURS:
        return COLOURS[c]
    return C.color(c)


# ---------------------------------------------------------------------------------------------
# Looks: what each person wears. hat: beanie, earflap, earmuffs, stocking; hair: short, bob,
# pigtails, ponytail.

LOOKS = {
    "player": dict(skin="skin", hair="short", hair_col="hair_brown", hat="beanie", hat_col="red",
                   hat_trim="red_dark", pompom="white", coat="sky", coat_trim="sky",
                   zip="white", scarf="yellow", pants="navy", mittens="coral", boots="boot"),
    "a": dict(skin="skin_tan", hair="short", hair_col="hair_dark", hat="earflap",
              hat_col="orange", hat_trim="cream", pompom="cream", coat="mint", coat_trim="green",
              zip="white", scarf="red", pants="navy", mittens="orange", boots="boot"),
    "b": dict(skin="skin_light", hair="pigtails", hair_col="hair_blond", hat="earmuffs",
              hat_col="lilac", hat_trim="fluff", pompom="fluff", coat="pink", coat_trim="fluff",
              zip="fluff", scarf="mint", pants="jeans", mittens="white", boots="boot_dark"),
    "c": dict(skin="skin", hair="bob", hair_col="hair_red", hat="stocking", hat_col="green",
              hat_trim="white", pompom="white", coat="mustard", coat_trim="cream", zip="cream",
              scarf="cream", pants="brown", mittens="green", boots="boot_dark"),
    "d": dict(skin="skin_deep", hair="ponytail", hair_col="hair_dark", hat="beanie",
              hat_col="yellow", hat_trim="mustard", pompom="white", coat="lilac",
              coat_trim="plum", zip="white", scarf="pink", pants="navy", mittens="pink",
              boots="boot"),
    "e": dict(skin="skin", hair="short", hair_col="hair_dark", hat="earflap",
              hat_col="blue", hat_trim="white", pompom="white", coat="orange",
              coat_trim="red_dark", zip="cream", scarf="navy", pants="jeans", mittens="blue",
              boots="boot"),
    "f": dict(skin="skin_tan", hair="bob", hair_col="hair_brown", hat="stocking", hat_col="teal",
              hat_trim="mint", pompom="mint", coat="red", coat_trim="red_dark", zip="white",
              scarf="sky", pants="navy", mittens="mint", boots="boot_dark"),
}

# ---------------------------------------------------------------------------------------------
# The rig. The arms hang a little out from the body; the legs straight down.

SHOULDER = Vector((0.25, 0.0, 1.12))
ELBOW = Vector((0.33, 0.0, 0.93))
WRIST = Vector((0.37, 0.0, 0.77))
HAND_END = Vector((0.385, 0.0, 0.68))
HIP = Vector((0.125, 0.0, 0.60))
KNEE = Vector((0.125, 0.0, 0.37))
ANKLE = Vector((0.125, 0.0, 0.15))
TOE = Vector((0.125, -0.14, 0.05))
HEAD_C = Vector((0.0, 0.0, 1.52))  # the head's centre
HEAD_R = (0.35, 0.32, 0.31)  # its half sizes: across, front to back, up


def mirror(v, side):
    return Vector((v.x * side, v.y, v.z))


def bones():
    b = [("Root", (0, 0, 0), (0, 0, 0.2), None),
         ("Hips", (0, 0, 0.62), (0, 0, 0.78), "Root"),
         ("Spine", (0, 0, 0.78), (0, 0, 0.95), "Hips"),
         ("Chest", (0, 0, 0.95), (0, 0, 1.18), "Spine"),
         ("Neck", (0, 0, 1.18), (0, 0, 1.26), "Chest"),
         ("Head", (0, 0, 1.26), (0, 0, 1.9), "Neck")]
    for s, side in (("L", 1), ("R", -1)):
        b += [(f"UpperArm.{s}", mirror(SHOULDER, side), mirror(ELBOW, side), "Chest"),
              (f"Forearm.{s}", mirror(ELBOW, side), mirror(WRIST, side), f"UpperArm.{s}"),
              (f"Hand.{s}", mirror(WRIST, side), mirror(HAND_END, side), f"Forearm.{s}"),
              (f"Thigh.{s}", mirror(HIP, side), mirror(KNEE, side), "Hips"),
              (f"Shin.{s}", mirror(KNEE, side), mirror(ANKLE, side), f"Thigh.{s}"),
              (f"Foot.{s}", mirror(ANKLE, side), mirror(TOE, side), f"Shin.{s}")]
    return b


# ---------------------------------------------------------------------------------------------
# Shapes that people need beyond common's.

# The share of the segments and rings round parts get: 1, or 0.3 for a far twin, 0.2 for the
# shadow's; SHADOW leaves out what only the lit model needs.
DETAIL = 1.0
SHADOW = False
DISTANT = False  # the shadow's outline, seen: with the hair and the scarf
DISTANT_SHADOW = False  # the distant twin's shadow: a few tubes (shadow_outline)


def seg(n, least):
    """`n` segments at this DETAIL, never fewer than `least` (4 for the shadow's round parts, 3
    for the distant twin's)."""
    if SHADOW:
        least = min(least, 3 if DISTANT else 4)
    return max(least, int(round(n * DETAIL)))


def lit_only(*parts):
    """Parts the shadow twin goes without (trims, the face, small things)."""
    return [] if SHADOW else list(parts)


def near_only(*parts):
    """Parts the twins go without: a few pixels across from 30 m."""
    return [] if DETAIL < 1 else list(parts)


def not_distant(*parts):
    """Parts of the outline the distant twin goes without (what the limbs round them hide)."""
    return [] if DISTANT else list(parts)


def lathe(profile, colr, n=16, m=Matrix.Identity(4), smooth=True, bone=None, outline=None):
    """A surface of revolution about local Z from (radius, z) pairs, bottom to top; a radius of
    0 closes that end with a fan. `outline`: the segments the shadow twin keeps (the widest
    parts, the coat and the hat, keep 8; the distant twin at most 6), instead of its share of
    `n`."""
    n = (min(outline, 6) if DISTANT else outline) if SHADOW and outline else seg(n, 5)
    rings = []
    for r, z in profile:
        rings.append([Vector((r * math.cos(2 * math.pi * j / n), r * math.sin(2 * math.pi * j / n),
                              z)) for j in range(n)])
    faces = []
    for i in range(len(profile) - 1):
        lo, hi = rings[i], rings[i + 1]
        for j in range(n):
            k = (j + 1) % n
            if profile[i][0] == 0:
                faces.append([lo[0], hi[k], hi[j]])
            elif profile[i + 1][0] == 0:
                faces.append([lo[j], lo[k], hi[0]])
            else:
                faces.append([lo[j], lo[k], hi[k], hi[j]])
    if profile[0][0] > 0:
        faces.append(list(reversed(rings[0])))
    if profile[-1][0] > 0:
        faces.append(rings[-1])
    return Part(faces, colr, smooth, bone).transformed(m)


def torus(big, small, colr, n=16, m_ring=6, m=Matrix.Identity(4), arc=2 * math.pi, bone=None,
          smooth=True):
    """A ring about local Z (or an arc of one, from angle 0, with open ends)."""
    n, m_ring = seg(n, 5), seg(m_ring, 3)
    closed = arc >= 2 * math.pi - 1e-6
    steps = n if closed else n + 1
    grid = []
    for i in range(steps):
        a = arc * i / n
        ca, sa = math.cos(a), math.sin(a)
        row = []
        for j in range(m_ring):
            b = 2 * math.pi * j / m_ring
            rr = big + small * math.cos(b)
            row.append(Vector((rr * ca, rr * sa, small * math.sin(b))))
        grid.append(row)
    faces = []
    for i in range(n):
        i2 = (i + 1) % steps if closed else i + 1
        for j in range(m_ring):
            j2 = (j + 1) % m_ring
            faces.append([grid[i][j], grid[i2][j], grid[i2][j2], grid[i][j2]])
    return Part(faces, colr, smooth, bone).transformed(m)


def along(head, tail):
    """A matrix whose local Z runs from head to tail, origin at head (local X kept across)."""
    d = (Vector(tail) - Vector(head)).normalized()
    q = d.to_track_quat("Z", "Y")
    return Matrix.Translation(Vector(head)) @ q.to_matrix().to_4x4()


def limb(head, tail, r0, r1, colr, bone, n=8):
    """A tapered tube with rounded ends along a bone (rigid on it); the distant twin's ends are
    flat."""
    length = (Vector(tail) - Vector(head)).length
    prof = [(0.0, -r0 * 0.55), (r0, 0.0), (r1, length), (0.0, length + r1 * 0.55)]
    if DISTANT:
        prof = prof[1:3]
    return lathe(prof, colr, n, along(head, tail), True, bone)


def ell(r, colr, pos, scale, bone, rings=6, segments=10, rot=(0, 0, 0), z_min=-1.0):
    return C.sphere(r, colr, pos=pos, rot=rot, scale=scale, rings=seg(rings, 2),
                    segments=seg(segments, 5), bone=bone, z_min=z_min)


def on_head(x, z):
    """The point of the head's front surface at (x, z) and its outward normal."""
    a, b, c = HEAD_R
    dx, dz = x / a, (z - HEAD_C.z) / c
    t = max(0.0, 1 - dx * dx - dz * dz)
    y = -b * math.sqrt(t)
    p = Vector((x, y, z))
    nrm = Vector((x / (a * a), y / (b * b), (z - HEAD_C.z) / (c * c))).normalized()
    return p, nrm


def decal(x, z, w, h, colr, lift=0.004, n=8):
    """A flat oval on the face (an eye, a cheek's blush), facing out along the head's normal."""
    n = seg(n, 5)
    p, nrm = on_head(x, z)
    q = nrm.to_track_quat("Z", "Y")
    m = Matrix.Translation(p + nrm * lift) @ q.to_matrix().to_4x4()
    ring = [Vector((w * math.cos(2 * math.pi * i / n), h * math.sin(2 * math.pi * i / n), 0))
            for i in range(n)]
    return Part([ring], colr, False, "Head").transformed(m)


# ---------------------------------------------------------------------------------------------
# The body


def body(look):
    L = {k: (col(v) if k not in ("hat", "hair") else v) for k, v in look.items()}
    parts = []
    # The coat: a soft padded parka, one piece that blends from the hips to the chest.
    coat = [(0.0, 0.55), (0.25, 0.555), (0.295, 0.59), (0.30, 0.64), (0.295, 0.75),
            (0.285, 0.90), (0.27, 1.02), (0.24, 1.12), (0.19, 1.19), (0.12, 1.225),
            (0.0, 1.23)]
    if DISTANT:  # the outline in fewer rings: hem, shoulders, neck
        coat = [coat[0], coat[2], coat[7], coat[9], coat[10]]
    elif SHADOW:  # the outline: hem, widest point, shoulders, neck
        coat = [coat[0], coat[2], coat[4], coat[7], coat[9], coat[10]]
    elif DETAIL < 1:
        coat = [coat[i] for i in (0, 1, 2, 4, 6, 7, 8, 9, 10)]
    parts.append(lathe(coat, L["coat"], 18, C._m(scale=(1.0, 0.86, 1.0)), True, "Spine",
                       outline=8))
    # A padded hem and the zip down the front.
    parts += lit_only(
        torus(0.285, 0.035, L["coat_trim"], 16, 5, C._m((0, 0, 0.585), scale=(1.03, 0.88, 1.0)),
              bone="Hips"),
        C.box((0.022, 0.02, 0.52), L["zip"], pos=(0.045, -0.258, 0.85), bone="Spine"))
    # The scarf: a thick ring round the neck and a tail hanging over the chest.
    parts += lit_only(
        torus(0.14, 0.055, L["scarf"], 14, 5, C._m((0, 0.0, 1.225), scale=(1.0, 0.92, 1.0)),
              bone="Neck"),
        C.box((0.1, 0.035, 0.24), L["scarf"], pos=(-0.07, -0.205, 1.07), rot=(-12, 0, 6),
              bevel=0.012, bone="Chest"),
        C.box((0.105, 0.04, 0.03), L["scarf"], pos=(-0.077, -0.222, 0.95), rot=(-12, 0, 6),
              bone="Chest"))
    if DISTANT:  # the scarf as one band round the neck
        parts.append(lathe([(0.2, 1.17), (0.16, 1.275)], L["scarf"], 6,
                           C._m(scale=(1.0, 0.92, 1.0)), True, "Neck"))
    # Arms: sleeves, cuffs and mittens with a thumb.
    for s, side in (("L", 1), ("R", -1)):
        sh, el, wr, he = (mirror(v, side) for v in (SHOULDER, ELBOW, WRIST, HAND_END))
        parts += not_distant(ell(0.095, L["coat"], sh, (1, 1, 1), f"UpperArm.{s}", 4, 8))
        parts.append(limb(sh, el, 0.09, 0.08, L["coat"], f"UpperArm.{s}"))
        parts.append(limb(el, wr, 0.08, 0.072, L["coat"], f"Forearm.{s}"))
        parts += near_only(torus(0.07, 0.022, L["coat_trim"], 8, 4,
                                 along(wr, he) @ C._m((0, 0, -0.005)), bone=f"Forearm.{s}"))
        hm = along(wr, he)
        parts.append(ell(0.075, L["mittens"], (0, 0, 0.075), (0.82, 1.0, 1.1), f"Hand.{s}", 5,
                         8).transformed(hm))
        parts += near_only(ell(0.032, L["mittens"], (0, -0.05, 0.05), (1, 1, 1.25), f"Hand.{s}",
                               3, 6).transformed(hm))
        # Legs: trousers and boots with a turned-up top and a dark sole.
        hp, kn, an = (mirror(v, side) for v in (HIP, KNEE, ANKLE))
        parts.append(limb(hp + Vector((0, 0, 0.03)), kn, 0.105, 0.092, L["pants"],
                          f"Thigh.{s}"))
        parts.append(limb(kn, an, 0.092, 0.085, L["pants"], f"Shin.{s}"))
        x = HIP.x * side
        # The shadow's boot reaches down over the sole it goes without.
        low = 0.0 if SHADOW else 0.05
        parts.append(C.cylinder(0.095, 0.16 - low, L["boots"], n=seg(10, 5), pos=(x, 0.0, low),
                                bone=f"Foot.{s}", top_scale=1.05))
        parts += near_only(torus(0.098, 0.022, L["boots"], 10, 4, C._m((x, 0.0, 0.165)),
                                 bone=f"Foot.{s}"))
        parts += not_distant(ell(0.1, L["boots"], (x, -0.07, 0.07), (0.95, 1.25, 0.75),
                                 f"Foot.{s}", 4, 10, z_min=-0.3))
        parts += lit_only(C.box((0.19, 0.3, 0.035), col("sole"), pos=(x, -0.05, 0.0175),
                                bevel=0.06 if DETAIL == 1 else 0.0, bone=f"Foot.{s}"))
    parts += head(L, look)
    return parts


def head(L, look):
    parts = []
    a, b, c = HEAD_R
    if SHADOW:  # the largest part of the outline: rounder than the fewest segments
        parts.append(C.sphere(1.0, L["skin"], pos=HEAD_C, scale=HEAD_R, rings=3,
                              segments=6 if DISTANT else 8, bone="Head"))
    else:
        parts.append(ell(1.0, L["skin"], HEAD_C, HEAD_R, "Head", 8, 16))
    # The face: eyes with a glint, rosy cheeks, a small mouth.
    ez = HEAD_C.z - 0.03
    for side in (1, -1):
        parts += lit_only(decal(side * 0.115, ez, 0.042, 0.058, C.color("eye"), n=10),
                          decal(side * 0.10, ez + 0.02, 0.014, 0.014, C.color("white"), 0.007, 6),
                          decal(side * 0.195, ez - 0.075, 0.05, 0.03, C.color("blush")))
    parts += lit_only(decal(0.0, ez - 0.1, 0.028, 0.011, col("#9a4b4b"), n=6))
    parts += hair(L, look["hair"])
    parts += hat(L, look["hat"])
    return parts


def hair(L, style):
    hc = L["hair_col"]
    a, b, c = HEAD_R
    parts = []
    # A cap of hair, set back from the face so the face shows through, down past the ears.
    low = {"short": -0.25, "bob": -0.55, "pigtails": -0.35, "ponytail": -0.3}[style]
    sx = {"short": 1.06, "bob": 1.12, "pigtails": 1.07, "ponytail": 1.06}[style]
    # (The distant twin's, at its fifth of the segments: two rings of six.)
    cap = ell(1.0, hc, HEAD_C + Vector((0, 0.075, 0.02)), (a * sx, b * 1.03, c * 1.05), "Head",
              12 if DISTANT else 7, 28 if DISTANT else 16, z_min=low)
    parts += [cap] if DISTANT else lit_only(cap)
    # A fringe peeking out under the hat over the forehead.
    for x in (-0.15, 0.0, 0.15):
        p, nrm = on_head(x, HEAD_C.z + 0.12 - abs(x) * 0.15)
        parts += near_only(ell(0.07, hc, p, (1.1, 0.5, 0.8), "Head", 3, 8))
    if style == "pigtails":
        for side in (1, -1):
            parts.append(ell(0.085, hc, (side * 0.36, 0.08, HEAD_C.z - 0.12), (0.9, 0.9, 1.2),
                             "Head", 5, 10))
            parts += lit_only(ell(0.03, col("pink"), (side * 0.33, 0.07, HEAD_C.z - 0.02),
                                  (1, 1, 1), "Head", 3, 6))
    if style == "ponytail":
        parts.append(ell(0.09, hc, (0.0, 0.36, HEAD_C.z - 0.1), (0.9, 0.9, 1.3), "Head", 5, 10))
    return parts


def stocking_tail():
    """The frame of the stocking cap's tail: from the top of the crown, tipped forward."""
    brow = HEAD_C.z + 0.09
    return Matrix.Translation((0, 0.05, brow + 0.24)) @ Matrix.Rotation(math.radians(68), 4, "X")


def hat(L, kind):
    hc, trim, pom = L["hat_col"], L["hat_trim"], L["pompom"]
    parts = []
    if kind in ("beanie", "earflap", "stocking"):
        # The crown, a dome over the top of the head, and the folded cuff round the brow.
        brow = HEAD_C.z + 0.09
        if kind == "stocking":
            # A striped crown and a long knitted tail flopping back to a pompom.
            prof = [(0.372, 0.0), (0.37, 0.07), (0.35, 0.14), (0.3, 0.215), (0.22, 0.275),
                    (0.12, 0.31), (0.0, 0.325)]
            m = C._m((0, 0.015, brow), scale=(1.0, 0.95, 1.0))
            if SHADOW:  # one crown, the stripes are the lit model's
                parts.append(lathe(prof[::2], hc, 14, m, True, "Head", outline=8))
            for i in range(len(prof) - 1 if not SHADOW else 0):
                parts.append(lathe([prof[i], prof[i + 1]], hc if i % 2 == 0 else trim, 14, m,
                                   True, "Head"))
            tail = stocking_tail()
            parts.append(lathe([(0.16, 0.0), (0.12, 0.12), (0.08, 0.22), (0.04, 0.3), (0.0, 0.33)],
                               hc, 10, tail, True, "Head"))
            parts += lit_only(torus(0.115, 0.02, trim, 10, 4, tail @ C._m((0, 0, 0.14)),
                                    bone="Head"))
            parts.append(ell(0.075, pom, tail @ Vector((0, 0, 0.35)), (1, 1, 1), "Head", 5, 10))
        else:
            prof = [(0.372, 0.0), (0.37, 0.07), (0.35, 0.14), (0.3, 0.215), (0.22, 0.275),
                    (0.12, 0.31), (0.0, 0.325)]
            parts.append(lathe(prof[::2] if SHADOW else prof, hc, 16,
                               C._m((0, 0.015, brow), scale=(1.0, 0.95, 1.0)), True, "Head",
                               outline=8))
            parts += not_distant(ell(0.085, pom, (0, 0.015, brow + 0.365), (1, 1, 0.9), "Head",
                                     5, 10))
        parts += lit_only(torus(0.36, 0.045, trim, 16, 5, C._m((0, 0.015, brow + 0.01),
                                                               scale=(1.02, 0.98, 1.0)),
                                bone="Head"))
        if kind == "earflap":
            for side in (1, -1):
                fl = C._m((side * 0.345, 0.03, HEAD_C.z - 0.05), rot=(0, side * -10, 0))
                parts.append(ell(0.12, hc, (0, 0, 0), (0.42, 1.0, 1.5), "Head", 5, 10)
                             .transformed(fl))
                parts += lit_only(
                    C.cylinder(0.012, 0.16, trim, n=seg(5, 3),
                               pos=(side * 0.35, 0.04, HEAD_C.z - 0.36), bone="Head"),
                    ell(0.03, pom, (side * 0.35, 0.04, HEAD_C.z - 0.37), (1, 1, 1), "Head", 3,
                        6))
    elif kind == "earmuffs":
        # A headband over the hair and two fluffy muffs over the ears.
        band = Matrix.Translation(HEAD_C + Vector((0, 0.02, 0.0))) @ \
            Matrix.Rotation(math.radians(90), 4, "X")
        parts.append(torus(0.37, 0.028, hc, 14, 5, band, arc=math.pi, bone="Head"))
        for side in (1, -1):
            mm = C._m((side * 0.37, 0.02, HEAD_C.z - 0.02), rot=(0, 90, 0))
            parts.append(ell(0.1, trim, (0, 0, 0), (1, 1.05, 0.6), "Head", 5, 12).transformed(mm))
            parts += lit_only(C.cylinder(0.06, 0.04, hc, n=seg(10, 5),
                                         pos=(side * 0.345, 0.02, HEAD_C.z - 0.02),
                                         rot=(0, side * 90, 0), bone="Head"))
    return parts


# ---------------------------------------------------------------------------------------------
# The distant twin's shadow. Beyond 55 m a person is 15-25 pixels tall and their shadow a few of
# the map's texels long, so the map draws a few tubes of the distant twin's outline instead of the
# twin. Each stays a little inside the twin's own surfaces (a caster bigger than what is seen
# would darken its sunlit side), and together they keep close to its height and width. The map
# culls the faces turned from the sun, which is always above: a tube is open only where the sun
# does not look in (a hem, a sole, a wrist but for a carried tray's moment) or where another
# tube hides it.

# The bones the corners of a tube's rings follow, where not their tube's own: (the tube's bone,
# the corner's rounded position) to the ring's bone.
FOLLOWS = {}


def _corner(v):
    return (round(v.x, 4), round(v.y, 4), round(v.z, 4))


def at(d):
    """A step of `d` along local Z (along a bone in an `along` frame)."""
    return Matrix.Translation((0.0, 0.0, d))


def tube(rings, colr, n, ends=(False, False)):
    """A tube through n-sided rings, each (matrix, radius, first corner's angle, bone): a ring lies
    in its matrix's XY plane round its Z, which runs along the tube from the first ring to the
    last; a radius of 0 ends the tube in a point. The tube is bound to its first ring's bone and
    every ring's corners follow their ring's bone (see follow_rings). `ends` closes the first and
    the last ring with a flat face."""
    pts = [[m @ Vector((r * math.cos(a + 2 * math.pi * j / n),
                        r * math.sin(a + 2 * math.pi * j / n), 0.0)) for j in range(n)]
           for m, r, a, _ in rings]
    faces = []
    for (_, r0, _, _), (_, r1, _, _), lo, hi in zip(rings, rings[1:], pts, pts[1:]):
        for j in range(n):
            k = (j + 1) % n
            if r1 == 0:
                faces.append([lo[j], lo[k], hi[0]])
            elif r0 == 0:
                faces.append([lo[0], hi[k], hi[j]])
            else:
                faces.append([lo[j], lo[k], hi[k], hi[j]])
    if ends[0]:
        faces.append(list(reversed(pts[0])))
    if ends[1]:
        faces.append(pts[-1])
    bone = rings[0][3]
    for (_, _, _, b), ring in zip(rings, pts):
        if b != bone:
            for v in ring:
                FOLLOWS[(bone, _corner(v))] = b
    return Part(faces, colr, True, bone)


def follow_rings(ob):
    """Hands the corners listed in FOLLOWS over from their tube's bone to their ring's."""
    names = [g.name for g in ob.vertex_groups]
    for v in ob.data.vertices:
        if len(v.groups) != 1:
            continue
        group = v.groups[0].group
        bone = FOLLOWS.get((names[group], _corner(v.co)))
        if bone is None:
            continue
        ob.vertex_groups[group].remove([v.index])
        (ob.vertex_groups.get(bone) or ob.vertex_groups.new(name=bone)).add([v.index], 1.0,
                                                                             "REPLACE")


def shadow_outline(look):
    """The distant twin's outline in a few tubes, in the coat's colour (never seen)."""
    colr = col(look["coat"])
    parts = []
    # The coat, six-sided as the twin's, from just above its hem (0.295 at 0.59) to just under
    # its shoulders (0.24 at 1.12), closed there (a slanting sun sees them past the head) and
    # open below. Bound to Spine, weight_coat blends it by height as it does the twin's coat.
    squash = (1.0, 0.86, 1.0)
    parts.append(tube([(C._m((0, 0, 0.60), scale=squash), 0.288, 0.0, "Spine"),
                       (C._m((0, 0, 1.11), scale=squash), 0.234, 0.0, "Spine")], colr, 6,
                      ends=(False, True)))
    # The head and the hat in one, open under the chin: up the head's six-sided band (0.303
    # across, from 1.365 to 1.675 high) to the brim (1.61), out to the crown (0.355 at 1.72) and
    # up to its top (1.935), just inside each; a slope straight from the head to the crown would
    # stand out of the face under the brim and shade it. Without a hat, from the head's band up
    # into the hair's cap (set back from the face) to just under its top (1.866).
    a, b, _ = HEAD_R
    face = (1.0, b / a, 1.0)
    rings = [(C._m((0, 0, 1.39), scale=face), 0.29, 0.0, "Head")]
    if look["hat"] == "earmuffs":
        rings += [(C._m((0, 0.03, 1.67), scale=(1.0, 0.3 / 0.28, 1.0)), 0.28, 0.0, "Head"),
                  (C._m((0, 0.1, 1.845)), 0.0, 0.0, "Head")]
    else:
        rings += [(C._m((0, 0, 1.605), scale=face), 0.295, 0.0, "Head"),
                  (C._m((0, 0.015, 1.72), scale=(1.0, 0.95, 1.0)), 0.345, 0.0, "Head"),
                  (C._m((0, 0.015, 1.925)), 0.0, 0.0, "Head")]
    parts.append(tube(rings, colr, 6))
    if look["hat"] == "stocking":
        # The tail, the top of the person: from just inside its root to a point in the pompom.
        # The open root faces back over the crown, which stops what the sun sends through it.
        tail = stocking_tail()
        parts.append(tube([(tail @ at(0.01), 0.145, 0.0, "Head"),
                           (tail @ at(0.37), 0.0, 0.0, "Head")], colr, 3))
    # Hair that stands out of the head, pigtails or a ponytail: a point over a ring (x, y and
    # height from the head's centre, radius, height of the point over the ring), a little inside
    # the distant twin's, which shows their tops alone; open below.
    tufts = {"pigtails": [(x, 0.08, -0.115, 0.07, 0.09) for x in (0.36, -0.36)],
             "ponytail": [(0.0, 0.36, -0.095, 0.075, 0.105)]}
    for x, y, z, r, top in tufts.get(look["hair"], []):
        parts.append(tube([(C._m((x, y, HEAD_C.z + z)), r, 0.0, "Head"),
                           (C._m((x, y, HEAD_C.z + z + top)), 0.0, 0.0, "Head")], colr, 3))
    for s, side in (("L", 1), ("R", -1)):
        # An arm: from a point at the shoulder, beside the coat, out to the elbow (following the
        # forearm) and down the sleeve to its flat end at the wrist (0.072 across). The distant
        # twin's mitten is the lower half of a ball, 7 cm below the sleeve's end: a tube
        # across the gap would darken what the sun shows through it, so the mitten is left out.
        # Open at the wrist, which faces down: a carrying or sitting arm tips it to the sun, a
        # hole of a few square centimetres.
        sh, el, wr = (mirror(v, side) for v in (SHOULDER, ELBOW, WRIST))
        forearm = along(el, wr)
        parts.append(tube([(along(sh, el) @ at(0.005), 0.0, 0.0, f"UpperArm.{s}"),
                           (forearm @ at(0.005), 0.076, 0.0, f"Forearm.{s}"),
                           (forearm @ at((wr - el).length - 0.004), 0.07, 0.0, f"Forearm.{s}")],
                          colr, 3))
        # A leg: the shin, closed at the knee (the thigh above it is in the coat's shadow),
        # narrowing to the ankle (following the foot), where it turns from the shin's three
        # sides to the boot's, whose corners are opposite the shin's, a sixth of a turn round
        # (the boot's first is at the person's +X, where the shin's frame has its -X), and out
        # to the boot's sole, open underneath.
        kn, an = (mirror(v, side) for v in (KNEE, ANKLE))
        shin = along(kn, an)
        parts.append(tube([(shin @ at(0.005), 0.086, 0.0, f"Shin.{s}"),
                           (shin @ at((kn - an).length - 0.002), 0.04, math.pi / 3, f"Foot.{s}"),
                           (shin @ at(kn.z - 0.002), 0.09, math.pi / 3, f"Foot.{s}")], colr, 3,
                          ends=(True, False)))
    return parts


def weight_coat(ob):
    """Spreads the coat (bound to Spine) over Hips, Spine and Chest by height."""
    g = {n: (ob.vertex_groups.get(n) or ob.vertex_groups.new(name=n))
         for n in ("Hips", "Spine", "Chest")}
    spine = g["Spine"].index
    for v in ob.data.vertices:
        if not any(e.group == spine for e in v.groups):
            continue
        z = v.co.z
        if z < 0.9 and any(e.group != spine and e.weight > 0 for e in v.groups):
            continue
        wh = min(1.0, max(0.0, (0.8 - z) / 0.15))
        wc = min(1.0, max(0.0, (z - 0.88) / 0.16))
        ws = max(0.0, 1.0 - wh - wc)
        for name, w in (("Hips", wh), ("Spine", ws), ("Chest", wc)):
            if w > 0:
                g[name].add([v.index], w, "REPLACE")
            else:
                g[name].remove([v.index])


# ---------------------------------------------------------------------------------------------
# Clips. A pose maps a bone to (location, rotation in degrees XYZ, scale) in the bone's own
# axes: for these bones, +X rotation tips an upright bone forward and swings a hanging limb back.

REST = ((0, 0, 0), (0, 0, 0), (1, 1, 1))


def R(x=0.0, y=0.0, z=0.0, loc=(0, 0, 0)):
    return (tuple(loc), (x, y, z), (1, 1, 1))


def idle_pose(t):
    """t in 0..1 over the clip."""
    w = 2 * math.pi * t
    breathe = math.sin(w * 2)  # two breaths a clip
    sway = math.sin(w)
    p = {
        "Hips": R(z=1.5 * sway),
        "Spine": R(x=1.0 * breathe, z=-1.0 * sway),
        "Chest": R(x=-1.5 * breathe, z=-0.6 * sway),
        "Neck": R(x=0.8 * breathe),
        "Head": R(x=1.0 * math.sin(w * 2 + 0.6), z=1.5 * math.sin(w + 1.0)),
    }
    for s, side in (("L", 1), ("R", -1)):
        p[f"UpperArm.{s}"] = R(x=2.0 * math.sin(w + side), z=side * (2.0 + 1.5 * breathe))
        p[f"Forearm.{s}"] = R(x=-8.0 - 2.0 * breathe)
        p[f"Thigh.{s}"] = R(z=-1.5 * sway)
    return p


STRIDE = 30.0  # the thigh's swing either way, degrees


def walk_pose(t):
    w = 2 * math.pi * t
    p = {
        "Hips": R(y=-6.0 * math.cos(w), z=0.0),
        "Spine": R(x=4.0, y=3.0 * math.cos(w)),
        "Chest": R(x=2.0, y=4.0 * math.cos(w)),
        "Neck": R(x=-2.0),
        "Head": R(x=-2.0 + 2.0 * math.cos(2 * w), y=-1.0 * math.cos(w)),
    }
    for s, side in (("L", 1), ("R", -1)):
        # The left leg is forward at t = 0 (swing phase -cos), the right at t = 0.5.
        ph = w if side == 1 else w + math.pi
        thigh = -STRIDE * math.cos(ph) - 4.0
        # The knee bends while the leg swings forward (the second half of its cycle), starting
        # a little before toe-off so the trailing boot lifts.
        knee = 8.0 + 42.0 * max(0.0, -math.sin(ph + 0.35)) ** 1.2
        # The boot stays nearly level, its toes up a little as it lands.
        foot = -0.75 * (thigh + knee)
        p[f"Thigh.{s}"] = R(x=thigh)
        p[f"Shin.{s}"] = R(x=knee)
        p[f"Foot.{s}"] = R(x=foot)
        # Arms swing against the legs.
        arm = STRIDE * 1.3 * math.cos(ph)
        p[f"UpperArm.{s}"] = R(x=arm, z=side * 4.0)
        p[f"Forearm.{s}"] = R(x=-18.0 - 10.0 * max(0.0, -math.cos(ph)))
    return p


def carry_arms(p, t, walking):
    """Both forearms forward at chest height, palms up, under a tray; a little bob."""
    w = 2 * math.pi * t
    bob = math.cos(2 * w) if walking else math.sin(2 * w)
    for s, side in (("L", 1), ("R", -1)):
        p[f"UpperArm.{s}"] = R(x=-93.0 + 2.0 * bob, z=side * 40.0)
        p[f"Forearm.{s}"] = R(x=-30.0 - 1.0 * bob, z=side * -45.0)
        p[f"Hand.{s}"] = R(x=-10.0, y=side * -60.0)
    return p


# Clips are sampled every other frame (12 keys a second, blended linearly by the game): the
# motions are slow and soft enough, and the files half the size.
KEY_STEP = 2

SEAT = 0.70  # the stool's top above the root


def sit_pose(t):
    w = 2 * math.pi * t
    breathe = math.sin(w * 2)
    p = {
        # Up from standing so that the bottom of the coat rests on the stool.
        "Hips": R(x=-4.0, loc=(0, SEAT - 0.555, 0.0)),
        "Spine": R(x=6.0 + 1.0 * breathe),
        "Chest": R(x=4.0 - 1.5 * breathe),
        "Neck": R(x=-4.0),
        "Head": R(x=-4.0 + 1.5 * math.sin(w * 2 + 0.7), z=2.0 * math.sin(w)),
    }
    for s, side in (("L", 1), ("R", -1)):
        ph = w if side == 1 else w + math.pi
        p[f"Thigh.{s}"] = R(x=-86.0, z=side * 3.0)
        p[f"Shin.{s}"] = R(x=80.0 + 10.0 * math.sin(ph))
        p[f"Foot.{s}"] = R(x=6.0)
        # Mittens forward on the table's edge.
        p[f"UpperArm.{s}"] = R(x=-70.0 + 1.5 * breathe, z=side * -10.0)
        p[f"Forearm.{s}"] = R(x=-10.0, z=side * -15.0)
        p[f"Hand.{s}"] = R(x=15.0)
    return p


def sole_points(side):
    """Heel and toe of a boot's sole in rest space (the lowest points of a boot)."""
    x = HIP.x * side
    return [Vector((x, 0.09, 0.0)), Vector((x, -0.2, 0.0)), Vector((x, -0.05, 0.0))]


def apply_pose(rig, pose):
    for pb in rig.pose.bones:
        loc, rot, scl = pose.get(pb.name, REST)
        pb.location = Vector(loc)
        pb.rotation_quaternion = Euler([math.radians(v) for v in rot], "XYZ").to_quaternion()
        pb.scale = Vector(scl)
    bpy.context.view_layer.update()


def lowest_sole(rig):
    low = 1e9
    for s, side in (("L", 1), ("R", -1)):
        pb = rig.pose.bones[f"Foot.{s}"]
        rest = rig.data.bones[f"Foot.{s}"].matrix_local
        m = pb.matrix @ rest.inverted()
        for v in sole_points(side):
            low = min(low, (m @ v).z)
    return low


def grounded(rig, pose):
    """The pose with the root moved up or down so that the lowest sole rests on the ground."""
    apply_pose(rig, pose)
    dz = -lowest_sole(rig)
    pose = dict(pose)
    loc, rot, scl = pose.get("Root", REST)
    # Root points up: its local Y is the world's Z.
    pose["Root"] = ((loc[0], loc[1] + dz, loc[2]), rot, scl)
    return pose


def clip_keys(rig, frames, fn, ground=True):
    """A looping clip's keys, one a frame, the last repeating the first."""
    keys = {}
    for f in range(frames):
        pose = fn(f / frames)
        keys[f] = grounded(rig, pose) if ground else pose
    keys[frames] = keys[0]
    return keys


def build(out, look_name, overrides):
    if look_name not in LOOKS:
        raise SystemExit(f"unknown look {look_name!r}: one of {', '.join(LOOKS)}")
    look = dict(LOOKS[look_name])
    for k, v in overrides.items():
        if k not in look:
            raise SystemExit(f"unknown look field {k!r}: one of {', '.join(look)}")
        look[k] = v
    C.reset()
    rig = C.armature(bones())
    ob = C.mesh_object("Body", shadow_outline(look) if DISTANT_SHADOW else body(look))
    follow_rings(ob)
    C.point_colors(ob)
    weight_coat(ob)
    C.bind(ob, rig)
    # All poses are worked out before the first clip is made: once the rig has NLA tracks, they
    # override the posed bones that the grounding measures. The shadow and distant twins have
    # none: the look's own model poses them.
    clips = [] if SHADOW else [
        ("Idle", 48, clip_keys(rig, 48, idle_pose)),
        ("Walk", 16, clip_keys(rig, 16, walk_pose)),
        ("CarryIdle", 48, clip_keys(rig, 48, lambda t: carry_arms(idle_pose(t), t, False))),
        ("CarryWalk", 16, clip_keys(rig, 16, lambda t: carry_arms(walk_pose(t), t, True))),
        ("Sit", 48, clip_keys(rig, 48, sit_pose, ground=False))]
    for name, frames, keys in clips:
        C.clip(rig, name, keys, frames)
    C.finish_rig(rig)
    C.export(out, animations=True, frame_step=KEY_STEP)
    C.report(out)


def main():
    global DETAIL, SHADOW, DISTANT, DISTANT_SHADOW
    out = C.out_path()
    args = sys.argv[sys.argv.index("--") + 2:]
    look_name = args[0] if args else "player"
    rest = args[1:]
    if rest[:1] == ["far"]:
        DETAIL = 0.3
        rest = rest[1:]
    elif rest[:1] == ["distant"]:
        DETAIL, SHADOW, DISTANT = 0.2, True, True
        rest = rest[1:]
    elif rest[:1] == ["distant_shadow"]:
        DETAIL, SHADOW, DISTANT, DISTANT_SHADOW = 0.2, True, True, True
        rest = rest[1:]
    elif rest[:1] == ["shadow"]:
        DETAIL, SHADOW = 0.2, True
        rest = rest[1:]
    overrides = dict(a.split("=", 1) for a in rest)
    build(out, look_name, overrides)


if __name__ == "__main__":
    main()
