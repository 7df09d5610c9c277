"""Renders a preview picture of a model: a snowy ground, a sun, a light-blue sky and a camera at a
three-quarter view from the front right, framed on the model's bounds.

    blender -b -t 4 --factory-startup --python tools/art/preview.py -- MODEL.glb OUT.png \
        [--size 480x360] [--samples 24] [--high] [--frame N] [--clip NAME]

--high looks down at 42 degrees, as the game's camera does; the default looks down at 20 degrees.
--clip/--frame pose a rigged model at a frame of one of its clips.
"""

import math
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's glTF importer still uses numpy's old alias, which Debian's numpy no longer has.
if not hasattr(numpy, "bool"):
    numpy.bool = bool


def args():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if len(argv) < 2:
        raise SystemExit("usage: ... --python preview.py -- MODEL.glb OUT.png [options]")
    opts = {"size": "480x360", "samples": "24", "high": False, "frame": None, "clip": None,
            "turn": "35"}
    i = 2
    while i < len(argv):
        key = argv[i].lstrip("-")
        if key == "high":
            opts["high"] = True
            i += 1
        else:
            opts[key] = argv[i + 1]
            i += 2
    return argv[0], argv[1], opts


def main():
    model, out, opts = args()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    bpy.ops.import_scene.gltf(filepath=model)
    meshes = [o for o in scene.objects if o.type == "MESH"]
    for o in scene.objects:
        if o.type == "ARMATURE":
            o.animation_data_create()
            for track in o.animation_data.nla_tracks:
                track.mute = True
            # The importer may name an action after its clip and its armature ("Drive_Rig").
            actions = [a for a in bpy.data.actions if a.name.split("_")[0] == opts["clip"]]
            o.animation_data.action = actions[0] if opts["clip"] and actions else None
            if not opts["clip"]:
                o.data.pose_position = "REST"
    scene.frame_set(int(opts["frame"] or 0))
    bpy.context.view_layer.update()
    lo = Vector((1e9, 1e9, 1e9))
    hi = -lo
    for o in meshes:
        for c in o.bound_box:
            w = o.matrix_world @ Vector(c)
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
    centre = (lo + hi) / 2
    radius = max((hi - lo).length / 2, 0.05)

    # The ground: a large white plane at z = 0 (snow).
    me = bpy.data.meshes.new("Ground")
    s = radius * 40
    me.from_pydata([(-s, -s, 0), (s, -s, 0), (s, s, 0), (-s, s, 0)], [], [(0, 1, 2, 3)])
    ground = bpy.data.objects.new("Ground", me)
    scene.collection.objects.link(ground)
    mat = bpy.data.materials.new("Snow")
    mat.use_nodes = True
    mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.9, 0.93, 0.97, 1)
    me.materials.append(mat)

    world = bpy.data.worlds.new("Sky")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.72, 0.9, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.9
    scene.world = world

    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 3.0
    sun.data.angle = math.radians(8)
    sun.rotation_euler = (math.radians(40), 0, math.radians(-35))
    scene.collection.objects.link(sun)

    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.lens = 50
    scene.collection.objects.link(cam)
    scene.camera = cam
    pitch = math.radians(42 if opts["high"] else 20)
    yaw = math.radians(float(opts["turn"]))  # from the front (-Y), turned towards the right (+X)
    dist = radius / math.tan(math.radians(16)) * 1.05
    d = Vector((math.sin(yaw) * math.cos(pitch), -math.cos(yaw) * math.cos(pitch), math.sin(pitch)))
    cam.location = centre + d * dist
    cam.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
    cam.data.clip_end = dist * 10
    cam.data.clip_start = dist / 100

    w, h = (int(v) for v in opts["size"].split("x"))
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = int(opts["samples"])
    scene.cycles.use_denoising = False
    scene.render.resolution_x = w
    scene.render.resolution_y = h
    scene.render.resolution_percentage = 100
    scene.view_settings.view_transform = "Standard"
    scene.render.filepath = out
    bpy.ops.render.render(write_still=True)


main()
