"""The igloo: a dome of snow blocks in offset rows (each row a shade of its own) with an
entrance tunnel, a lantern by the door and a little flag on top.

    igloo.py -- OUT.glb

The dome is 9 m across and 3.5 m high, as today's; the tunnel reaches 5.8 m in front of the
dome's middle (-Y), 2.6 m wide and 2.7 m high. The origin is at the dome's middle on the
ground. Named point: "Door" (the tunnel's mouth, on the ground).
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as c  # noqa: E402
from mathutils import Vector  # noqa: E402

RX, RZ = 4.5, 3.5          # the dome's radius across and its height
TUNNEL_R, TUNNEL_Z = 1.3, 1.4
TUNNEL_Y0, TUNNEL_Y1 = -3.2, -5.8
ROW_SHADES = ["snow_block", "snow_block_shade", "snow", "snow_block_shade", "snow_block",
              "snow_shade"]


def on_dome(lat, lon, s=1.0):
    return Vector((RX * s * math.cos(lat) * math.cos(lon), RX * s * math.cos(lat) * math.sin(lon),
                   RZ * s * math.sin(lat)))


def block(lat0, lat1, lon0, lon1, col, depth=0.12):
    """One block: its outer face on the dome, sides reaching in to the mortar shell."""
    o = [on_dome(lat0, lon0), on_dome(lat0, lon1), on_dome(lat1, lon1), on_dome(lat1, lon0)]
    i = [on_dome(lat0, lon0, 1 - depth / RX), on_dome(lat0, lon1, 1 - depth / RX),
         on_dome(lat1, lon1, 1 - depth / RX), on_dome(lat1, lon0, 1 - depth / RX)]
    faces = [o, [o[0], i[0], i[1], o[1]], [o[1], i[1], i[2], o[2]], [o[2], i[2], i[3], o[3]],
             [o[3], i[3], i[0], o[0]]]
    return c.Part(faces, col)


def dome(parts):
    rows = [18, 17, 15, 13, 10, 6]
    top = math.radians(80)
    gap_lat = 0.025
    for r, n in enumerate(rows):
        lat0 = top * r / len(rows) + gap_lat
        lat1 = top * (r + 1) / len(rows) - gap_lat
        offset = (r % 2) * 0.5 + r * 0.13
        for k in range(n):
            lon0 = 2 * math.pi * (k + offset) / n
            lon1 = 2 * math.pi * (k + 1 + offset) / n
            gap = 0.05 / math.cos(lat1)
            mid = (lon0 + lon1) / 2
            # Leave the blocks where the tunnel meets the dome (it covers them).
            if r < 3 and abs(((mid + math.pi / 2 + math.pi) % (2 * math.pi)) - math.pi) < 0.3:
                continue
            parts.append(block(lat0, lat1, lon0 + gap / 2 * 0.5 * 0 + 0.02, lon1 - 0.02,
                               ROW_SHADES[r % len(ROW_SHADES)]))
    # The cap block and the mortar shell the blocks sit in.
    parts.append(c.sphere(RX * math.cos(top) * 1.3, "snow", pos=(0, 0, RZ * math.sin(top) - 0.05),
                          scale=(1, 1, 0.45), rings=3, segments=10, z_min=0.0, smooth=False))
    parts.append(c.sphere(RX - 0.1, "snow_block_dark", scale=(1, 1, (RZ - 0.1) / (RX - 0.1)),
                          rings=6, segments=18, z_min=0.0, smooth=False))


def arch_ring(r_out, r_in, y0, y1, col):
    """An arch of the tunnel: straight walls up to TUNNEL_Z, a half circle over them."""
    def profile(r):
        pts = [(r, 0.0)]
        for i in range(7):
            a = math.pi * i / 6
            pts.append((r * math.cos(a), TUNNEL_Z + r * math.sin(a) * 0.95))
        pts.append((-r, 0.0))
        return pts
    po, pi = profile(r_out), profile(r_in)
    faces = []
    for k in range(len(po) - 1):
        ao, bo, ai, bi = po[k], po[k + 1], pi[k], pi[k + 1]
        faces.append([Vector((ao[0], y0, ao[1])), Vector((bo[0], y0, bo[1])),
                      Vector((bo[0], y1, bo[1])), Vector((ao[0], y1, ao[1]))])
        faces.append([Vector((ai[0], y1, ai[1])), Vector((bi[0], y1, bi[1])),
                      Vector((bi[0], y0, bi[1])), Vector((ai[0], y0, ai[1]))])
        faces.append([Vector((ao[0], y1, ao[1])), Vector((bo[0], y1, bo[1])),
                      Vector((bi[0], y1, bi[1])), Vector((ai[0], y1, ai[1]))])
        faces.append([Vector((ai[0], y0, ai[1])), Vector((bi[0], y0, bi[1])),
                      Vector((bo[0], y0, bo[1])), Vector((ao[0], y0, ao[1]))])
    # Wind every face away from the arch's middle line.
    out = []
    for f in faces:
        n = (f[1] - f[0]).cross(f[2] - f[0])
        mid = sum(f, Vector()) / 4
        ref = Vector((0, mid.y, min(mid.z, TUNNEL_Z)))
        inner = (mid - ref).length < (r_out + r_in) / 2 - 1e-4
        away = (mid - ref).dot(n) >= 0
        # Outer and end faces point away from the middle line; the inner ones towards it.
        out.append(f if away != inner or abs(n.y) > 0.5 * n.length else list(reversed(f)))
    # End faces: point along their own axis, away from the ring's middle.
    fixed = []
    ymid = (y0 + y1) / 2
    for f in out:
        n = (f[1] - f[0]).cross(f[2] - f[0])
        if abs(n.y) > 0.5 * n.length:
            want = 1 if f[0].y > ymid else -1
            fixed.append(f if n.y * want > 0 else list(reversed(f)))
        else:
            fixed.append(f)
    return c.Part(fixed, col)


def tunnel(parts):
    n = 3
    span = (TUNNEL_Y0 - TUNNEL_Y1) / n
    for k in range(n):
        y0 = TUNNEL_Y1 + k * span + 0.03
        y1 = TUNNEL_Y1 + (k + 1) * span - 0.03
        parts.append(arch_ring(TUNNEL_R, TUNNEL_R - 0.38, y0, y1,
                               ROW_SHADES[(k + 1) % len(ROW_SHADES)]))
    parts.append(arch_ring(TUNNEL_R - 0.08, TUNNEL_R - 0.4, TUNNEL_Y1 + 0.05, TUNNEL_Y0,
                           "snow_block_dark"))
    # The dark inside, seen through the mouth.
    inner = TUNNEL_R - 0.4
    pts = [(inner, 0.0)] + [(inner * math.cos(math.pi * i / 8),
                             TUNNEL_Z + inner * math.sin(math.pi * i / 8) * 0.95)
                            for i in range(9)] + [(-inner, 0.0)]
    y = TUNNEL_Y1 + 1.2
    parts.append(c.Part([[Vector((x, y, z)) for x, z in pts]], "navy"))
    # A snowy sill at the mouth.
    parts.append(c.box((2.9, 0.5, 0.18), "snow", pos=(0, TUNNEL_Y1 - 0.1, 0.09), bevel=0.15))


def lantern(x, y, parts):
    parts.append(c.box((0.6, 0.6, 0.5), "snow_block_shade", pos=(x, y, 0.25)))
    parts.append(c.cylinder(0.05, 1.4, "wood_dark", n=6, pos=(x, y, 0.5), smooth=False))
    parts.append(c.box((0.5, 0.08, 0.06), "wood_dark", pos=(x + 0.2, y, 1.85)))
    parts.append(c.box((0.24, 0.24, 0.3), "window_lit", pos=(x + 0.38, y, 1.62)))
    parts.append(c.cone(0.22, 0.16, "red", n=4, pos=(x + 0.38, y, 1.77), rot=(0, 0, 45)))
    parts.append(c.box((0.28, 0.28, 0.04), "red_dark", pos=(x + 0.38, y, 1.47)))


def flag(parts):
    z = RZ - 0.05
    parts.append(c.cylinder(0.04, 1.3, "wood_dark", n=6, pos=(0, 0, z), smooth=False))
    parts.append(c.prism([(0, 0), (0.75, 0.2), (0, 0.42)], -0.025, 0.025, "red",
                         pos=(0.03, 0, z + 0.85), rot=(90, 0, 0)))
    parts.append(c.sphere(0.07, "gold", pos=(0, 0, z + 1.33), rings=3, segments=6))


def drifts(parts):
    for x, y, r in [(-3.9, -2.9, 0.9), (3.7, -3.1, 0.8), (-4.4, 1.8, 0.7), (2.4, 4.2, 0.8)]:
        parts.append(c.sphere(r, "snow", pos=(x, y, 0), scale=(1.3, 1, 0.45), rings=3,
                              segments=8, z_min=0.0, smooth=False))
    for x, y in [(2.2, -6.4), (2.8, -6.0), (2.5, -6.2)]:
        parts.append(c.box((0.45, 0.3, 0.3), "snow_block", pos=(x, y, 0.15 if y != -6.2 else 0.45),
                           rot=(0, 0, 20 * (x - 2.5))))


def main():
    path = c.out_path()
    c.reset()
    parts = []
    dome(parts)
    tunnel(parts)
    lantern(1.9, TUNNEL_Y1 + 0.2, parts)
    flag(parts)
    drifts(parts)
    c.point_colors(c.mesh_object("Igloo", parts))
    c.empty("Door", (0, TUNNEL_Y1, 0))
    c.export(path)
    c.report(path)


if __name__ == "__main__":
    main()
