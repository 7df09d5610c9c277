"""Shared pieces of the model scripts: the palette, shape builders with vertex colours, rigs,
keyframes and the glTF export settings. Every model of the game is built by a script in this
folder that imports this module:

    blender -b -t 1 --factory-startup --python tools/art/<name>.py -- assets/models/<name>.glb

Conventions (the game's loader relies on them):
- Blender's Z is up, 1 unit is 1 metre, the model's origin is at its base (the ground it stands
  on), and its front faces -Y (Blender's front view looks at it). The exporter turns that into
  glTF's +Y up with the front towards +Z; the game then mirrors x into its left-handed world, so
  the model's right side ends up at the game's +x.
- Colours are vertex colours on one white material (one draw per model).
- Shapes are built vertex by vertex here (no bpy.ops primitives, no bmesh.ops.create_uvsphere,
  whose face order changes from run to run), so the same script writes the same bytes.
- A rigged model has one armature named "Rig"; every part is bound whole to one bone (rigid
  skinning) unless a script weights it otherwise. Each action is a clip named as the game's
  animator states expect ("Idle", "Walk", ...); keys start at frame 0, every bone is keyed with
  location, rotation and scale, and a looping clip's last key repeats its first.
"""

import math
import os
import sys

import bpy
import bmesh
from mathutils import Euler, Matrix, Quaternion, Vector

FPS = 24

# ---------------------------------------------------------------------------------------------
# Palette: soft winter pastels. Linear-ish RGB in 0..1, as vertex colours.


def hexc(h):
    h = h.lstrip("#")
    srgb = [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]
    # Vertex colours are stored as sRGB bytes and exported as linear floats; give the sRGB value.
    return tuple(srgb) + (1.0,)


PALETTE = {
    "snow": hexc("#f4f8ff"),
    "snow_shade": hexc("#dfe8f5"),
    "ice": hexc("#cfe6f5"),
    "skin": hexc("#f6d5bd"),
    "skin_dark": hexc("#c99473"),
    "blush": hexc("#f2a0a0"),
    "eye": hexc("#2a2230"),
    "hair_brown": hexc("#6b4530"),
    "hair_dark": hexc("#3a2a24"),
    "hair_blond": hexc("#e2bd6b"),
    "hair_red": hexc("#b5562f"),
    "red": hexc("#ef6b63"),
    "red_dark": hexc("#c9484a"),
    "coral": hexc("#f28a7a"),
    "yellow": hexc("#f6c945"),
    "mustard": hexc("#e0a93a"),
    "sky": hexc("#5cc3e6"),
    "blue": hexc("#4f86c9"),
    "navy": hexc("#34406b"),
    "mint": hexc("#7fd1b0"),
    "green": hexc("#5fae6a"),
    "pine": hexc("#2f7a58"),
    "pine_dark": hexc("#245e47"),
    "lilac": hexc("#b39ddb"),
    "pink": hexc("#f5a8c8"),
    "orange": hexc("#f39a3c"),
    "cream": hexc("#f4e6c6"),
    "wall": hexc("#f1e2bd"),
    "wood": hexc("#a4663f"),
    "wood_light": hexc("#c98f5f"),
    "wood_dark": hexc("#6e4128"),
    "brick": hexc("#b65a45"),
    "stone": hexc("#9aa3b0"),
    "stone_dark": hexc("#737c8a"),
    "metal": hexc("#8c96a5"),
    "metal_dark": hexc("#4a505c"),
    "rubber": hexc("#2d2f36"),
    "glass": hexc("#bfe3f2"),
    "window_lit": hexc("#ffe49a"),
    "white": hexc("#ffffff"),
    "coffee": hexc("#6a3f27"),
    "gold": hexc("#ffcc33"),
    "money": hexc("#78c47a"),
    "money_dark": hexc("#4f9a55"),
    "brown": hexc("#8a5a3b"),
    "boot": hexc("#6b4a35"),
}


def color(c):
    """A palette name or an RGB(A) tuple."""
    if isinstance(c, str):
        return PALETTE[c]
    return tuple(c) + ((1.0,) if len(c) == 3 else ())


# ---------------------------------------------------------------------------------------------
# Scene set-up and export


def out_path():
    """The output file named after `--` on Blender's command line."""
    argv = sys.argv
    if "--" not in argv or argv.index("--") + 1 >= len(argv):
        raise SystemExit("usage: blender -b -t 1 --factory-startup --python SCRIPT -- OUT.glb")
    return os.path.abspath(argv[argv.index("--") + 1])


def reset():
    """An empty scene at the game's frame rate."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    scene.frame_end = 0
    return scene


def material():
    """The one material every model uses: white, so the vertex colours show as they are."""
    m = bpy.data.materials.get("Base")
    if m is None:
        m = bpy.data.materials.new("Base")
        m.diffuse_color = (1, 1, 1, 1)
        m.use_nodes = True
        bsdf = m.node_tree.nodes.get("Principled BSDF")
        bsdf.inputs["Base Color"].default_value = (1, 1, 1, 1)
        bsdf.inputs["Roughness"].default_value = 0.9
        # The exporter writes COLOR_0 from the attribute a material reads.
        attr = m.node_tree.nodes.new("ShaderNodeVertexColor")
        attr.layer_name = "Col"
        m.node_tree.links.new(attr.outputs["Color"], bsdf.inputs["Base Color"])
    return m


def export(path, animations=False, frame_step=1):
    """Writes the scene as binary glTF: vertex colours, normals, skins and every action, sampled
    every `frame_step` frames (a clip's length must be a multiple of it)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    kwargs = dict(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=True,
        export_texcoords=False,
        export_normals=True,
        export_colors=True,
        export_materials="EXPORT",
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_skins=animations,
        export_animations=animations,
        export_morph=False,
    )
    if animations:
        kwargs.update(export_force_sampling=True, export_frame_step=frame_step,
                      export_nla_strips=True, export_def_bones=True,
                      export_optimize_animation_size=False)
    bpy.ops.export_scene.gltf(**kwargs)


# ---------------------------------------------------------------------------------------------
# Shapes. A Part is a list of faces (each a list of Vector corners, wound counter-clockwise seen
# from outside) with one colour and a shading mode; parts are joined into one mesh object.


class Part:
    def __init__(self, faces, col, smooth=False, bone=None):
        self.faces = faces
        self.col = color(col)
        self.smooth = smooth
        self.bone = bone

    def transformed(self, m):
        return Part([[m @ v for v in f] for f in self.faces], self.col, self.smooth, self.bone)


def _m(pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1)):
    """A matrix from a position, Euler degrees (XYZ) and a scale."""
    r = Euler([math.radians(a) for a in rot], "XYZ").to_matrix().to_4x4()
    s = Matrix.Diagonal(Vector(tuple(scale) + (1,)))
    return Matrix.Translation(Vector(pos)) @ r @ s


def box(size, col, pos=(0, 0, 0), rot=(0, 0, 0), bevel=0.0, bone=None):
    """A box of `size` centred on `pos`. `bevel` cuts its vertical edges (a softer silhouette)."""
    sx, sy, sz = (s / 2 for s in size)
    if bevel > 0:
        b = min(bevel, sx * 0.9, sy * 0.9)
        ring = [(-sx + b, -sy), (sx - b, -sy), (sx, -sy + b), (sx, sy - b), (sx - b, sy),
                (-sx + b, sy), (-sx, sy - b), (-sx, -sy + b)]
        return prism(ring, -sz, sz, col, pos=pos, rot=rot, bone=bone)
    c = [Vector((x, y, z)) for z in (-sz, sz) for y in (-sy, sy) for x in (-sx, sx)]
    faces = [[c[0], c[2], c[3], c[1]], [c[4], c[5], c[7], c[6]], [c[0], c[1], c[5], c[4]],
             [c[2], c[6], c[7], c[3]], [c[0], c[4], c[6], c[2]], [c[1], c[3], c[7], c[5]]]
    return Part(faces, col, bone=bone).transformed(_m(pos, rot))


# The faces of a box, in the order box() makes them.
BOX_SIDES = ("bottom", "top", "front", "back", "left", "right")


def shell(size, col, pos=(0, 0, 0), rot=(0, 0, 0), drop=(), keep=BOX_SIDES, bone=None, **faces):
    """A box made of only some of its faces, for a distant twin whose other faces are hidden or
    never seen from the game's camera above: `drop` names the faces left out (bottom, top, front
    (-Y), back, left (-X), right), or `keep` the only ones made (a panel on a wall is its front
    alone); a face's name given as a keyword paints it in its own colour (a snowy top). A list
    of parts."""
    whole = box(size, col, pos=pos, rot=rot, bone=bone)
    return [Part([f], faces.get(name, col), bone=bone)
            for name, f in zip(BOX_SIDES, whole.faces) if name in keep and name not in drop]


def prism(ring, z0, z1, col, pos=(0, 0, 0), rot=(0, 0, 0), smooth=False, bone=None, caps=True,
          top_scale=1.0):
    """A vertical prism over a counter-clockwise 2D ring from z0 to z1; the top ring may be
    scaled (a tapered column or a frustum)."""
    lo = [Vector((x, y, z0)) for x, y in ring]
    hi = [Vector((x * top_scale, y * top_scale, z1)) for x, y in ring]
    n = len(ring)
    faces = [[lo[i], lo[(i + 1) % n], hi[(i + 1) % n], hi[i]] for i in range(n)]
    if caps:
        faces.append(list(reversed(lo)))
        if top_scale > 0:
            faces.append(hi)
    return Part(faces, col, smooth, bone).transformed(_m(pos, rot))


def circle(r, n, start=0.0):
    return [(r * math.cos(start + 2 * math.pi * i / n), r * math.sin(start + 2 * math.pi * i / n))
            for i in range(n)]


def cylinder(r, h, col, n=12, pos=(0, 0, 0), rot=(0, 0, 0), smooth=True, bone=None,
             top_scale=1.0, caps=True):
    """A cylinder standing on `pos` (its base centre), `h` tall, along its local Z."""
    part = prism(circle(r, n), 0, h, col, smooth=smooth, bone=bone, top_scale=top_scale,
                 caps=caps)
    return part.transformed(_m(pos, rot))


def cone(r, h, col, n=12, pos=(0, 0, 0), rot=(0, 0, 0), smooth=False, bone=None):
    ring = circle(r, n)
    tip = Vector((0, 0, h))
    base = [Vector((x, y, 0)) for x, y in ring]
    faces = [[base[i], base[(i + 1) % n], tip] for i in range(n)]
    faces.append(list(reversed(base)))
    return Part(faces, col, smooth, bone).transformed(_m(pos, rot))


def sphere(r, col, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), rings=8, segments=12,
           smooth=True, bone=None, z_min=-1.0):
    """A UV sphere built by hand (a stable face order). `z_min` in -1..1 cuts it off below that
    share of its radius (a dome, a snow cap)."""
    verts = []
    lat0 = math.asin(max(-1.0, min(1.0, z_min)))
    lats = [lat0 + (math.pi / 2 - lat0) * i / rings for i in range(rings + 1)]
    for lat in lats:
        row = []
        for j in range(segments):
            lon = 2 * math.pi * j / segments
            row.append(Vector((r * math.cos(lat) * math.cos(lon), r * math.cos(lat) * math.sin(lon),
                               r * math.sin(lat))))
        verts.append(row)
    faces = []
    for i in range(rings):
        for j in range(segments):
            a, b = verts[i][j], verts[i][(j + 1) % segments]
            c, d = verts[i + 1][(j + 1) % segments], verts[i + 1][j]
            if i == rings - 1:
                faces.append([a, b, d])  # the pole: c and d meet
            else:
                faces.append([a, b, c, d])
    if z_min > -1.0:
        faces.append(list(reversed(verts[0])))
    return Part(faces, col, smooth, bone).transformed(_m(pos, rot, scale))


def gable_roof(width, depth, rise, thickness, col, pos=(0, 0, 0), overhang=0.3, bone=None):
    """Two roof slabs meeting at a ridge along Y, eaves at pos.z, ridge at pos.z + rise."""
    w = width / 2 + overhang
    d = depth / 2 + overhang
    parts = []
    for side in (-1, 1):
        # One slab: from the eave (x = side * w, z = 0) up to the ridge (x = 0, z = rise).
        ex, ez = side * w, 0.0
        rx, rz = 0.0, rise
        nx, nz = rz - ez, -(rx - ex)  # outward normal (unnormalised) for this side
        ln = math.hypot(nx, nz)
        ox, oz = nx / ln * thickness * side, nz / ln * thickness * side
        if oz < 0:
            ox, oz = -ox, -oz
        c = [Vector((ex, -d, ez)), Vector((rx, -d, rz)), Vector((rx, d, rz)), Vector((ex, d, ez))]
        t = [v + Vector((ox, 0, oz)) for v in c]
        faces = [[c[0], c[3], c[2], c[1]], [t[0], t[1], t[2], t[3]], [c[0], c[1], t[1], t[0]],
                 [c[3], t[3], t[2], c[2]], [c[0], t[0], t[3], c[3]], [c[1], c[2], t[2], t[1]]]
        if side < 0:
            faces = [list(reversed(f)) for f in faces]
        parts.append(Part(faces, col, bone=bone).transformed(_m(pos)))
    return parts


def mesh_object(name, parts, smooth_angle=None):
    """Joins parts into one mesh object with a vertex colour layer "Col" and the one material.
    Faces of smooth parts share normals with their neighbours in the same part; the rest are
    flat. Vertex groups named after each part's bone are made for skinning."""
    me = bpy.data.meshes.new(name)
    bm = bmesh.new()
    col_layer = bm.loops.layers.color.new("Col")
    groups = []
    deform = bm.verts.layers.deform.verify()
    for part in parts:
        cache = {}
        gi = None
        if part.bone is not None:
            if part.bone not in groups:
                groups.append(part.bone)
            gi = groups.index(part.bone)
        for f in part.faces:
            vs = []
            for v in f:
                key = (round(v.x, 5), round(v.y, 5), round(v.z, 5))
                if part.smooth and key in cache:
                    bv = cache[key]
                else:
                    bv = bm.verts.new(v)
                    if gi is not None:
                        bv[deform][gi] = 1.0
                    if part.smooth:
                        cache[key] = bv
                vs.append(bv)
            if len({id(x) for x in vs}) < 3:
                continue
            try:
                face = bm.faces.new(vs)
            except ValueError:
                continue
            face.smooth = part.smooth
            for loop in face.loops:
                loop[col_layer] = part.col
    bm.to_mesh(me)
    bm.free()
    me.materials.append(material())
    ob = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(ob)
    for g in groups:
        ob.vertex_groups.new(name=g)
    return ob


# ---------------------------------------------------------------------------------------------
# Rigs and keys


def armature(bones, name="Rig"):
    """An armature from (name, head, tail, parent) tuples, in edit mode order. Returns it in
    object mode."""
    arm = bpy.data.armatures.new(name)
    ob = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    bpy.ops.object.mode_set(mode="EDIT")
    made = {}
    for bname, head, tail, parent in bones:
        eb = arm.edit_bones.new(bname)
        eb.head = Vector(head)
        eb.tail = Vector(tail)
        eb.roll = 0.0
        eb.use_deform = True
        if parent:
            eb.parent = made[parent]
        made[bname] = eb
    bpy.ops.object.mode_set(mode="OBJECT")
    for pb in ob.pose.bones:
        pb.rotation_mode = "QUATERNION"
    return ob


def bind(mesh_ob, arm_ob):
    """Skins a mesh to an armature through its vertex groups (one per bone)."""
    mesh_ob.parent = arm_ob
    mod = mesh_ob.modifiers.new("Armature", "ARMATURE")
    mod.object = arm_ob
    mod.use_vertex_groups = True


def clip(arm_ob, name, keys, length):
    """A looping or one-shot action: `keys` maps a frame to {bone: (loc, rot_degrees_xyz, scale)}
    (missing bones rest). Every bone gets location, rotation and scale keys at every keyed
    frame. `length` is the clip's last frame."""
    action = bpy.data.actions.new(name)
    action.use_fake_user = True
    arm_ob.animation_data_create()
    arm_ob.animation_data.action = action
    for frame in sorted(keys):
        pose = keys[frame]
        for pb in arm_ob.pose.bones:
            loc, rot, scl = pose.get(pb.name, ((0, 0, 0), (0, 0, 0), (1, 1, 1)))
            pb.location = Vector(loc)
            pb.rotation_quaternion = Euler([math.radians(a) for a in rot], "XYZ").to_quaternion()
            pb.scale = Vector(scl)
            pb.keyframe_insert("location", frame=frame, group=pb.name)
            pb.keyframe_insert("rotation_quaternion", frame=frame, group=pb.name)
            pb.keyframe_insert("scale", frame=frame, group=pb.name)
    for fc in action.fcurves:
        for kp in fc.keyframe_points:
            kp.interpolation = "LINEAR"
    # Each action becomes its own NLA track, which the exporter writes as one named clip.
    track = arm_ob.animation_data.nla_tracks.new()
    track.name = name
    strip = track.strips.new(name, 0, action)
    strip.action_frame_end = length
    arm_ob.animation_data.action = None
    scene = bpy.context.scene
    scene.frame_end = max(scene.frame_end, length)
    return action


def finish_rig(arm_ob):
    """Leaves the rig at rest with no active action, so the export's rest pose is the bind pose."""
    if arm_ob.animation_data:
        arm_ob.animation_data.action = None
    for pb in arm_ob.pose.bones:
        pb.location = (0, 0, 0)
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.scale = (1, 1, 1)


def report(path):
    tris = 0
    for ob in bpy.context.scene.objects:
        if ob.type == "MESH":
            ob.data.calc_loop_triangles()
            tris += len(ob.data.loop_triangles)
    size = os.path.getsize(path)
    print(f"model {os.path.basename(path)}: {tris} triangles, {size} bytes")


def point_colors(ob):
    """Moves a mesh's colour layer "Col" from face corners to vertices. Blender 3.4's glTF
    exporter reads corner colours by vertex index, which scrambles them; every vertex made by
    mesh_object belongs to one part, so one colour per vertex loses nothing."""
    me = ob.data
    corner = me.color_attributes["Col"]
    if corner.domain == "POINT":
        return ob
    per_vertex = [None] * len(me.vertices)
    for loop, value in zip(me.loops, corner.data):
        if per_vertex[loop.vertex_index] is None:
            per_vertex[loop.vertex_index] = tuple(value.color)
    me.color_attributes.remove(corner)
    point = me.color_attributes.new("Col", "BYTE_COLOR", "POINT")
    for value, c in zip(point.data, per_vertex):
        value.color = c if c is not None else (1, 1, 1, 1)
    me.color_attributes.active_color = point
    me.color_attributes.render_color_index = me.color_attributes.find("Col")
    return ob


# ---------------------------------------------------------------------------------------------
# Buildings and props: named points, script arguments and a few repeated shapes.

PALETTE.update({
    "roof_red": hexc("#d9534f"),
    "roof_blue": hexc("#4a78c2"),
    "wall_grey": hexc("#b9bfca"),
    "wall_blue": hexc("#dfe9f5"),
    "lamp_green": hexc("#5ee27a"),
    "lamp_red": hexc("#ff6f61"),
    "snow_block": hexc("#eaf2fc"),
    "snow_block_shade": hexc("#d5e2f2"),
    "snow_block_dark": hexc("#c4d5ea"),
    "rock": hexc("#8d96a6"),
    "rock_dark": hexc("#6f7889"),
    "glass_blue": hexc("#86bcd9"),
})


def script_args():
    """The script's own arguments: what follows the output path after `--`."""
    argv = sys.argv
    return argv[argv.index("--") + 2:] if "--" in argv else []


def empty(name, pos, parent=None):
    """A named point (an empty, exported as a glTF node) the game finds by name: a door, a
    seat, a spout."""
    ob = bpy.data.objects.new(name, None)
    ob.empty_display_size = 0.2
    ob.location = Vector(pos)
    bpy.context.scene.collection.objects.link(ob)
    if parent is not None:
        ob.parent = parent
    return ob


def quad(corners, col, smooth=False, bone=None):
    """One face from corners wound counter-clockwise seen from the side it faces."""
    return Part([[Vector(c) for c in corners]], col, smooth, bone)


def gable_wall(width, eave, ridge, col, y, facing=-1):
    """A gable end in the plane y: the triangle from the eaves up to the ridge, facing -Y
    (facing=-1) or +Y. The wall below it is a box of its own."""
    w = width / 2
    pts = [(-w, y, eave), (w, y, eave), (0, y, ridge)]
    if facing > 0:
        pts = list(reversed(pts))
    return quad(pts, col)


# ---------------------------------------------------------------------------------------------
# More palette entries and shapes for props and vehicles

PALETTE.update({
    "plough_orange": hexc("#f58a2e"),
    "plough_orange_dark": hexc("#d26a1f"),
    "amber": hexc("#ffb43a"),
    "headlight": hexc("#fff4c8"),
    "tail_light": hexc("#e8483f"),
    "teal": hexc("#4fb8b0"),
    "butter": hexc("#f7dc7a"),
    "carrot": hexc("#f07f2a"),
    "coal": hexc("#33313a"),
    "lamp_glow": hexc("#ffe8a0"),
    "paper": hexc("#f7f3ea"),
    "gold_dark": hexc("#d9a21e"),
    "glass_deep": hexc("#9fd0ea"),
})


def wobble(seed, a, b):
    """A smooth, repeatable bump in -1..1 over two angles (a lumpy surface without randomness)."""
    s = seed * 1.618
    return (math.sin(3 * a + 1.7 * s) * math.cos(2 * b + 0.9 * s) * 0.6
            + math.sin(5 * a + 2 * b + 3.1 * s) * 0.4)


def lumpy_sphere(r, col, pos=(0, 0, 0), rot=(0, 0, 0), scale=(1, 1, 1), rings=6, segments=10,
                 amp=0.12, seed=0, z_min=-1.0, smooth=True, bone=None):
    """A sphere (or a dome, with `z_min`) whose radius swells and dips by up to `amp` of itself:
    snow lumps, rocks, mounds. A dome's bottom ring stays flat on its cut."""
    part = sphere(r, col, rings=rings, segments=segments, smooth=smooth, bone=bone, z_min=z_min)
    cut = r * z_min
    faces = []
    for f in part.faces:
        nf = []
        for v in f:
            lat = math.asin(max(-1.0, min(1.0, v.z / r)))
            # The pole's corners all sit on the axis: give them one bump so they stay together.
            lon = math.atan2(v.y, v.x) if math.hypot(v.x, v.y) > 1e-6 * r else 0.0
            k = 1 + amp * wobble(seed, lon, lat) * (0.3 if lat > 1.3 else 1.0)
            w = Vector((v.x * k, v.y * k, v.z if (z_min > -1 and abs(v.z - cut) < 1e-6)
                        else v.z * k))
            nf.append(w)
        faces.append(nf)
    return Part(faces, part.col, smooth, bone).transformed(_m(pos, rot, scale))


def point(name, pos, arm_ob=None, bone=None):
    """A named empty at `pos` (model space): a point the game finds by name (a hand, a seat, where
    a load sits). Given a bone, it follows that bone, so a clip moves it too."""
    ob = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(ob)
    if arm_ob is not None and bone is not None:
        ob.parent = arm_ob
        ob.parent_type = "BONE"
        ob.parent_bone = bone
        bpy.context.view_layer.update()
        ob.matrix_world = Matrix.Translation(Vector(pos))
    else:
        ob.location = Vector(pos)
    return ob
