"""Renders a preview picture of one or more models on snow, to look at them as the game will:

    blender -b -t 4 --factory-startup --python tools/art/preview.py -- OUT.png \
        MODEL.glb[@CLIP[:FRAME]] ... [--size 480x360] [--samples 24] [--turn 30] [--high]

Each model stands in a row along X, in its rest pose or posed at a frame of one of its clips
(FRAME defaults to 0), turned by --turn degrees (a three-quarter view from the front); a sun, a
light-blue sky, white ground and a camera that fits them all. --high looks down at the game's
angle (about 45 degrees) instead. Cycles on the CPU.
"""

import math
import os
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's glTF importer still says numpy.bool, which newer numpy no longer has.
try:
    numpy.bool
except AttributeError:
    numpy.bool = bool


def parse():
    args = sys.argv[sys.argv.index("--") + 1:]
    out = os.path.abspath(args[0])
    opts = {"size": "480x360", "samples": "24", "high": False, "turn": "30"}
    models = []
    i = 1
    while i < len(args):
        a = args[i]
        if a == "--high":
            opts["high"] = True
        elif a.startswith("--"):
            opts[a[2:]] = args[i + 1]
            i += 1
        else:
            models.append(a)
        i += 1
    return out, models, opts


def pose_at(arm, action, frame):
    """Sets the armature's pose bones to the action's values at a frame, then drops the
    animation so that nothing overrides them."""
    for fc in action.fcurves:
        path = fc.data_path
        if not path.startswith("pose.bones["):
            continue
        name = path.split('"')[1]
        prop = path.rsplit(".", 1)[1]
        pb = arm.pose.bones.get(name)
        if pb is None:
            continue
        if prop == "rotation_quaternion":
            pb.rotation_mode = "QUATERNION"
        getattr(pb, prop)[fc.array_index] = fc.evaluate(frame)
    arm.animation_data.action = None
    for t in list(arm.animation_data.nla_tracks):
        arm.animation_data.nla_tracks.remove(t)


def load(item, offset):
    path, clip, frame = item, None, 0.0
    if "@" in item:
        path, rest = item.split("@", 1)
        clip, _, f = rest.partition(":")
        frame = float(f) if f else 0.0
    before_obs = set(bpy.data.objects)
    before_acts = set(bpy.data.actions)
    bpy.ops.import_scene.gltf(filepath=os.path.abspath(path))
    new_obs = [o for o in bpy.data.objects if o not in before_obs]
    new_acts = [a for a in bpy.data.actions if a not in before_acts]
    for o in new_obs:
        if o.parent is None:
            o.location.x += offset
        if o.type == "ARMATURE" and o.animation_data:
            if clip:
                match = [a for a in new_acts if a.name == clip or a.name.startswith(clip + "_")]
                if not match:
                    raise SystemExit(f"{path} has no clip {clip}: "
                                     f"{', '.join(a.name for a in new_acts)}")
                pose_at(o, match[0], frame)
            else:
                o.animation_data.action = None
                for t in list(o.animation_data.nla_tracks):
                    o.animation_data.nla_tracks.remove(t)
                for pb in o.pose.bones:
                    pb.location = (0, 0, 0)
                    pb.rotation_quaternion = (1, 0, 0, 0)
                    pb.rotation_euler = (0, 0, 0)
                    pb.scale = (1, 1, 1)
    return new_obs


def bounds(obs):
    deps = bpy.context.evaluated_depsgraph_get()
    pts = []
    for o in obs:
        if o.type != "MESH":
            continue
        ev = o.evaluated_get(deps)
        me = ev.to_mesh()
        pts += [ev.matrix_world @ v.co for v in me.vertices]
        ev.to_mesh_clear()
    return pts


def main():
    out, models, opts = parse()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    w, h = (int(v) for v in opts["size"].split("x"))
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = int(opts["samples"])
    scene.cycles.use_denoising = False
    scene.render.resolution_x, scene.render.resolution_y = w, h
    scene.render.resolution_percentage = 100
    scene.view_settings.view_transform = "Standard"
    scene.render.filepath = out

    obs, x, spacing = [], 0.0, None
    for item in models:
        new = load(item, 0.0)
        for o in new:
            if o.parent is None:
                o.rotation_mode = "XYZ"
                o.rotation_euler.z += math.radians(float(opts["turn"]))
        bpy.context.view_layer.update()
        pts = bounds(new)
        width = (max(p.x for p in pts) - min(p.x for p in pts)) if pts else 1.0
        spacing = width * 1.35
        for o in new:
            if o.parent is None:
                o.location.x += x + spacing / 2
        x += spacing
        obs += new
    shift = x / 2
    for o in obs:
        if o.parent is None:
            o.location.x -= shift
    bpy.context.view_layer.update()
    pts = bounds(obs)

    world = bpy.data.worlds.new("Sky")
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.75, 0.95, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.9
    scene.world = world

    sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
    sun.data.energy = 3.5
    sun.data.angle = math.radians(8)
    sun.rotation_euler = (math.radians(50), 0, math.radians(-35))
    scene.collection.objects.link(sun)

    ground_me = bpy.data.meshes.new("Ground")
    s = 200.0
    ground_me.from_pydata([(-s, -s, 0), (s, -s, 0), (s, s, 0), (-s, s, 0)], [], [(0, 1, 2, 3)])
    snow = bpy.data.materials.new("Snow")
    snow.use_nodes = True
    snow.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.9, 0.93,
                                                                                  0.97, 1)
    ground_me.materials.append(snow)
    ground = bpy.data.objects.new("Ground", ground_me)
    scene.collection.objects.link(ground)

    cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
    cam.data.lens = 50
    scene.collection.objects.link(cam)
    scene.camera = cam
    pitch = 45 if opts["high"] else 72  # degrees from straight down
    yaw = 0
    cam.rotation_euler = (math.radians(pitch), 0, math.radians(yaw))
    bpy.context.view_layer.update()
    loc, _ = cam.camera_fit_coords(bpy.context.evaluated_depsgraph_get(),
                                   [c for p in pts for c in p])
    # Back off a little so the models do not touch the frame.
    fwd = cam.matrix_world.to_3x3() @ Vector((0, 0, -1))
    cam.location = loc - fwd * 0.12 * (loc - sum(pts, Vector()) / len(pts)).length
    bpy.ops.render.render(write_still=True)


main()
