"""Small scenery of the resort: a fence section, a lamp post, a bench, a signpost and a snowman.

    blender -b -t 1 --factory-startup --python tools/art/scenery.py -- OUT.glb KIND [far|distant]

KIND is fence, lamp_post, bench, signpost or snowman. Origins are at the base centre, fronts
face -Y (the bench's seat, the snowman's face). `far` after fence, lamp_post or snowman makes
its lower-detail twin for the distance: rounder parts in fewer rings and segments, square posts,
none of the things a few pixels across (buttons, cheeks, the lantern's bars and bow).
`distant` after fence or snowman makes the plainest twin, for well beyond that, where the
thing is 10-20 pixels tall: the same outline and colours from as few faces as hold them, and
only the faces a camera above ever sees. The fence is its posts, rails, pickets and the snow on
the top rail (the posts' snow their white tops); the snowman is its balls, scarf band, hat
and nose turned in six segments, its arms bare sticks (no tail, eyes, buttons or twigs).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from mathutils import Euler, Matrix, Vector  # noqa: E402

# Local (u, v, w) -> world (X, Z, Y): an outline drawn in the front view (X across, Z up),
# extruded through the depth.
FRONT = Matrix(((1, 0, 0, 0), (0, 0, -1, 0), (0, 1, 0, 0), (0, 0, 0, 1)))


def front(outline, depth, col, pos=(0, 0, 0)):
    """An outline in (x, z), counter-clockwise seen from the front (-Y), `depth` thick."""
    part = c.prism(outline, -depth / 2, depth / 2, col)
    return part.transformed(Matrix.Translation(Vector(pos)) @ FRONT)


def snow_strip(length, width, pos, seed=0, height=0.07, segments=10):
    """A soft ridge of snow lying along X on a rail or a board."""
    return c.lumpy_sphere(1.0, "snow", pos=pos, scale=(length / 2, width / 2 * 1.1, height),
                          rings=2, segments=segments, amp=0.1, seed=seed, z_min=0.0)


def fence(far=False):
    """One 2.5 m section along X: a post at each end (on the joint, so neighbouring sections share it), two rails, snow on the top rail."""
    parts = []
    for x in (-1.25, 1.25):
        parts.append(c.box((0.16, 0.16, 1.05), "wood_dark", pos=(x, 0, 0.525),
                           bevel=0 if far else 0.03))
        parts.append(c.lumpy_sphere(0.13, "snow", pos=(x, 0, 1.05), scale=(1, 1, 0.7), rings=2,
                                    segments=5 if far else 8, amp=0.1, seed=int(x * 10),
                                    z_min=0.0))
    for z in (0.45, 0.85):
        parts.append(c.box((2.5, 0.08, 0.14), "wood", pos=(0, -0.09, z)))
    parts.append(snow_strip(2.3, 0.16, (0, -0.09, 0.92), seed=3, height=0.1,
                            segments=6 if far else 10))
    # A few pickets between the rails.
    for x in (-0.6, 0.0, 0.6):
        parts.append(c.box((0.12, 0.05, 0.8), "wood_light", pos=(x, -0.15, 0.5)))
    return parts


def fence_distant():
    """The fence section from far off: posts, rails, pickets and the top rail's snow as boxes.
    The posts are a little stouter than the full ones and about as tall as them with their snow
    caps, with white tops, so the caps still show as a dot of snow and the section keeps its
    size."""
    parts = []
    for x in (-1.25, 1.25):
        # As deep as the full posts' snow caps reach, so the section keeps its middle.
        parts += c.shell((0.2, 0.25, 1.12), "wood_dark", pos=(x, 0, 0.56),
                         keep=("front", "back", "left", "right"))
        parts += c.shell((0.2, 0.25, 1.12), "snow", pos=(x, 0, 0.56), keep=("top",))
    parts += c.shell((2.5, 0.08, 0.14), "wood", pos=(0, -0.09, 0.45), keep=("top", "front", "back"))
    # The top rail's top is under the snow, whose ends meet the posts; the snow is as wide and
    # high as the full one's rounded ridge on average, not at its crest.
    parts += c.shell((2.5, 0.08, 0.14), "wood", pos=(0, -0.09, 0.85), keep=("front", "back"))
    parts += c.shell((2.3, 0.14, 0.08), "snow", pos=(0, -0.09, 0.96), keep=("top", "front", "back"))
    # The pickets, the section's lightest colour: their front and back faces.
    for x in (-0.6, 0.0, 0.6):
        parts += c.shell((0.12, 0.05, 0.8), "wood_light", pos=(x, -0.15, 0.5),
                         keep=("front", "back"))
    return parts


def lamp_post(far=False):
    """A 3.3 m lamp: a stone foot, a dark pole, a lantern with warm glass and a snowy cap."""
    n = 5 if far else 8
    parts = [
        c.cylinder(0.22, 0.3, "stone_dark", n=n, smooth=False, top_scale=0.8),
        c.cylinder(0.07, 2.6, "navy", n=n, pos=(0, 0, 0.3)),
        c.cylinder(0.11, 0.1, "navy", n=n, pos=(0, 0, 1.2), smooth=False),
        # The lantern: a frame, glowing glass, a roof and a finial.
        c.box((0.36, 0.36, 0.06), "navy", pos=(0, 0, 2.88)),
        c.box((0.28, 0.28, 0.42), "lamp_glow", pos=(0, 0, 3.12)),
        c.cone(0.3, 0.26, "navy", n=4, pos=(0, 0, 3.33), rot=(0, 0, 45)),
        c.cone(0.22, 0.16, "snow", n=4, pos=(0, 0, 3.43), rot=(0, 0, 45)),
        c.sphere(0.04, "navy", pos=(0, 0, 3.6), rings=2 if far else 3, segments=4 if far else 6),
    ]
    if far:
        return parts
    # The frame's corner bars.
    for x in (-0.15, 0.15):
        for y in (-0.15, 0.15):
            parts.append(c.box((0.04, 0.04, 0.46), "navy", pos=(x, y, 3.12)))
    # A red ribbon bow on the pole, for the season.
    parts.append(c.box((0.2, 0.04, 0.1), "red", pos=(0, -0.08, 2.5)))
    return parts


def bench():
    """A 1.6 m wooden bench: seat at 0.45 m, a backrest behind it (+Y), snow on the seat."""
    parts = []
    for x in (-0.65, 0.65):
        parts.append(c.box((0.08, 0.5, 0.06), "metal_dark", pos=(x, 0.0, 0.4)))
        parts.append(c.box((0.08, 0.06, 0.42), "metal_dark", pos=(x, -0.2, 0.21)))
        parts.append(c.box((0.08, 0.06, 0.9), "metal_dark", pos=(x, 0.22, 0.45),
                           rot=(-8, 0, 0)))
        parts.append(c.box((0.1, 0.5, 0.06), "metal_dark", pos=(x, 0.0, 0.66)))  # arm rest
    for i, y in enumerate((-0.18, 0.0, 0.18)):
        parts.append(c.box((1.6, 0.15, 0.05), "wood" if i % 2 else "wood_light",
                           pos=(0, y, 0.45)))
    for i, z in enumerate((0.62, 0.78)):
        parts.append(c.box((1.6, 0.04, 0.13), "wood_light" if i % 2 else "wood",
                           pos=(0, 0.27 + z * 0.14 - 0.08, z), rot=(-8, 0, 0)))
    parts.append(c.lumpy_sphere(1.0, "snow", pos=(0.15, 0.0, 0.475), scale=(0.55, 0.22, 0.07),
                                rings=2, segments=10, amp=0.12, seed=4, z_min=0.0))
    parts.append(snow_strip(1.4, 0.06, (0, 0.3 + 0.78 * 0.14 - 0.08 + 0.01, 0.85), seed=8,
                            height=0.05))
    return parts


def arrow(length, height, tip, pointing):
    """An arrow board's outline in (x, z) about its centre, pointing to +X (1) or -X (-1)."""
    h = height / 2
    pts = [(-length / 2, -h), (length / 2 - tip, -h), (length / 2, 0), (length / 2 - tip, h),
           (-length / 2, h)]
    if pointing < 0:
        pts = [(-x, z) for x, z in reversed(pts)]
    return pts


def signpost():
    """A 2.4 m post with two arrow boards pointing opposite ways (the boards face -Y)."""
    parts = [
        c.box((0.14, 0.14, 2.3), "wood_dark", pos=(0, 0, 1.15), bevel=0.03),
        c.cone(0.13, 0.14, "wood_dark", n=4, pos=(0, 0, 2.3), rot=(0, 0, 45)),
        c.lumpy_sphere(0.12, "snow", pos=(0, 0, 2.32), scale=(1, 1, 0.7), rings=2, segments=8,
                       amp=0.1, seed=2, z_min=0.0),
        c.lumpy_sphere(0.45, "snow", scale=(1, 1, 0.25), rings=2, segments=9, amp=0.15, seed=6,
                       z_min=0.0),
    ]
    for z, x, d, col, trim in ((1.95, 0.45, 1, "red", "cream"), (1.5, -0.45, -1, "sky", "white")):
        parts.append(front(arrow(1.1, 0.34, 0.22, d), 0.06, col, pos=(x, -0.1, z)))
        parts.append(front(arrow(0.8, 0.08, 0.1, d), 0.02, trim, pos=(x - 0.05 * d, -0.14, z)))
        parts.append(snow_strip(0.8, 0.06, (x - 0.1 * d, -0.1, z + 0.17), seed=int(z * 10),
                                height=0.05))
    return parts


def snowman(far=False):
    """A 1.75 m snowman: three balls, coal eyes and buttons, a carrot nose, a red scarf with a
    tail, a blue beanie with a bobble, and stick arms."""
    rings, seg = (4, 8) if far else (6, 12)
    parts = [
        # The bottom ball is flattened where it stands.
        c.sphere(0.5, "snow", pos=(0, 0, 0.39), scale=(1, 1, 0.92), rings=rings, segments=seg,
                 z_min=-0.85),
        c.sphere(0.36, "snow", pos=(0, 0, 1.02), rings=rings, segments=seg),
        c.sphere(0.27, "snow", pos=(0, 0, 1.47), rings=rings, segments=seg),
        # The carrot points forwards (-Y).
        c.cone(0.05, 0.24, "carrot", n=4 if far else 6, pos=(0, -0.25, 1.47), rot=(90, 0, 0)),
        # Scarf: a band round the neck and a tail hanging down the front.
        c.cylinder(0.27, 0.11, "red", n=seg, pos=(0, 0, 1.22), smooth=False, top_scale=0.95),
        c.box((0.12, 0.05, 0.3), "red", pos=(0.12, -0.27, 1.06), rot=(10, 0, -8)),
        c.box((0.14, 0.05, 0.05), "red_dark", pos=(0.1, -0.29, 0.92), rot=(10, 0, -8)),
        # Hat: a beanie with a turned-up brim and a bobble.
        c.cylinder(0.25, 0.09, "blue", n=seg, pos=(0, 0, 1.6), smooth=False),
        c.sphere(0.23, "sky", pos=(0, 0, 1.66), rings=2 if far else 3, segments=seg, z_min=0.0,
                 scale=(1, 1, 0.85)),
        c.sphere(0.07, "white", pos=(0, 0, 1.87), rings=2 if far else 3,
                 segments=5 if far else 8),
    ]
    for x in (-0.09, 0.09):
        parts.append(c.sphere(0.035, "coal", pos=(x, -0.24, 1.54), rings=2,
                              segments=4 if far else 6, smooth=False))
    if far:  # the buttons and cheeks are a pixel or two from 30 m
        arms(parts)
        return parts
    for z in (0.8, 0.95, 1.1):
        y = -math.sqrt(0.36 ** 2 - (z - 1.02) ** 2)
        parts.append(c.sphere(0.04, "coal", pos=(0, y, z), rings=2, segments=6, smooth=False))
    arms(parts)
    # Cheeks.
    for x in (-0.15, 0.15):
        parts.append(c.sphere(0.04, "blush", pos=(x, -0.22, 1.44), rings=2, segments=6,
                              scale=(1, 0.5, 0.7)))
    return parts


def arms(parts):
    """The snowman's stick arms, two twigs each."""
    for s in (-1, 1):
        parts.append(c.box((0.55, 0.04, 0.04), "wood_dark", pos=(s * 0.55, 0, 1.12),
                           rot=(0, s * -25, 0)))
        parts.append(c.box((0.16, 0.03, 0.03), "wood_dark", pos=(s * 0.74, 0, 1.27),
                           rot=(0, s * -70, 0)))


def turned(profile, col, n, smooth=True):
    """A surface turned about Z through the (radius, height) points of `profile`, bottom to top,
    in `n` segments with a corner straight ahead (-Y); a radius of 0 closes it to a point. Its
    ends stay open: it is used only where they are covered or face the ground."""
    rings = []
    for r, z in profile:
        rings.append([Vector((r * math.cos(a), r * math.sin(a), z))
                      for a in (-math.pi / 2 + 2 * math.pi * j / n for j in range(n))])
    faces = []
    for (r0, _), (r1, _), lo, hi in zip(profile, profile[1:], rings, rings[1:]):
        for j in range(n):
            k = (j + 1) % n
            if r0 == 0:
                faces.append([lo[j], hi[k], hi[j]])
            elif r1 == 0:
                faces.append([lo[j], lo[k], hi[j]])
            else:
                faces.append([lo[j], lo[k], hi[k], hi[j]])
    return c.Part(faces, col, smooth)


def ridge(length, width, height, col, pos, rot):
    """A stick along X as a roof-shaped strip: its two upper faces only (its ends are a few
    centimetres across and its underside faces the ground)."""
    lx, w, h = length / 2, width / 2, height / 2
    faces = [
        [Vector((-lx, -w, -h)), Vector((lx, -w, -h)), Vector((lx, 0, h)), Vector((-lx, 0, h))],
        [Vector((lx, w, -h)), Vector((-lx, w, -h)), Vector((-lx, 0, h)), Vector((lx, 0, h))],
    ]
    m = Matrix.Translation(Vector(pos)) @ Euler([math.radians(a) for a in rot]).to_matrix().to_4x4()
    return c.Part(faces, col).transformed(m)


def snowman_distant():
    """The snowman from far off, some 10-20 pixels tall: the full one's outline turned in six
    segments, one piece per colour, its rings where the full shapes meet or are widest, so that
    next to nothing is hidden inside another piece. Its arms stay (they are its width) as sticks a
    little stouter than the full ones, so they do not break up into stray pixels."""

    def ball(r, z, lat, squash=1.0, out=1.0):
        a = math.radians(lat)
        return (r * math.cos(a) * out, z + r * squash * math.sin(a))

    def bottom(lat, out=1.0):
        return ball(0.5, 0.39, lat, 0.92, out)

    def middle(lat, out=1.0):
        return ball(0.36, 1.02, lat, 1.0, out)

    def head(lat):
        return ball(0.27, 1.47, lat)

    # A ball of two bands sags inside the round one between its rings: its middle ring goes a
    # little out, so it is as wide as the full ball on average.
    bulge = 1.06
    n = 6
    parts = [
        # The bottom ball from where the full one is cut flat on the ground, through its
        # widest (just below its middle, so it stays full where it meets the ground), up to
        # where the middle ball sits in it.
        turned([bottom(-58.2), bottom(-5, bulge), bottom(57.7)], "snow", n),
        turned([middle(-42.1), middle(0, bulge), middle(40)], "snow", n),
        # The scarf round the neck, from the middle ball up to the head.
        turned([middle(40), head(-25)], "red", n, smooth=False),
        # The head, up into the hat.
        turned([head(-25), head(32)], "snow", n),
        # The beanie's brim and its crown, with the bobble on top.
        turned([(0.25, 1.6), (0.245, 1.69)], "blue", n, smooth=False),
        turned([(0.245, 1.69), (0, 1.87)], "sky", n, smooth=False),
        turned([(0.08, 1.84), (0, 1.94)], "white", 4, smooth=False),
    ]
    # The carrot: a three-sided point from inside the head, less its underside, which faces
    # the ground.
    tip, top = Vector((0, -0.49, 1.47)), Vector((0, -0.2, 1.52))
    left, right = Vector((-0.043, -0.2, 1.445)), Vector((0.043, -0.2, 1.445))
    parts.append(c.Part([[top, left, tip], [right, top, tip]], "carrot"))
    for s in (-1, 1):
        parts.append(ridge(0.55, 0.06, 0.05, "wood_dark", (s * 0.55, 0, 1.12), (0, s * -25, 0)))
    return parts


def main():
    out = c.out_path()
    args = sys.argv[sys.argv.index("--") + 2:]
    kind = args[0]
    far = args[1:2] == ["far"]
    c.reset()
    build = {"fence": lambda: fence(far), "lamp_post": lambda: lamp_post(far), "bench": bench,
             "signpost": signpost, "snowman": lambda: snowman(far)}[kind]
    if args[1:2] == ["distant"]:
        distant = {"fence": fence_distant, "snowman": snowman_distant}
        if kind not in distant:
            raise SystemExit(f"{kind} has no distant twin")
        build = distant[kind]
    name = "".join(w.capitalize() for w in kind.split("_"))
    c.point_colors(c.mesh_object(name, build()))
    c.export(out)
    c.report(out)


main()
