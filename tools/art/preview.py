"""Renders a preview picture of a model: the .glb on white snow under a sun and a light-blue
sky, seen from a three-quarter view of its front and from above as the game's camera sees it.

    blender -b -t 4 --factory-startup --python tools/art/preview.py -- MODEL.glb OUT.png \
        [--clip NAME] [--frame N] [--elev DEGREES] [--yaw DEGREES] [--size W H] [--samples N]

`--clip` poses a rigged model with one of its clips (at `--frame`, 0 unless given); `--elev`
is the camera's angle above the horizon (35), `--yaw` turns it round the model from its front
(-30: a little from the model's left as you face it); `--zoom` moves the camera closer
and `--look X,Y,Z` aims it at a point of the model (Blender's axes).
"""

import math
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's glTF importer still uses numpy's old alias, gone from newer numpy.
if not hasattr(numpy, "bool"):
    numpy.bool = numpy.bool_

argv = sys.argv[sys.argv.index("--") + 1:]
model, out = argv[0], argv[1]
opts = {"--zoom": "1", "--look": None, "--clip": None, "--frame": "0", "--elev": "35", "--yaw": "-30", "--samples": "24"}
size = (480, 360)
i = 2
while i < len(argv):
    if argv[i] == "--size":
        size = (int(argv[i + 1]), int(argv[i + 2]))
        i += 3
    else:
        opts[argv[i]] = argv[i + 1]
        i += 2

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
bpy.ops.import_scene.gltf(filepath=model)

if opts["--clip"]:
    for ob in scene.objects:
        if ob.type == "ARMATURE":
            act = next((a for a in bpy.data.actions if a.name.startswith(opts["--clip"])), None)
            if act is not None:
                ob.animation_data_create()
                for t in list(ob.animation_data.nla_tracks):
                    ob.animation_data.nla_tracks.remove(t)
                ob.animation_data.action = act
scene.frame_set(int(opts["--frame"]))
bpy.context.view_layer.update()

lo = Vector((1e9, 1e9, 1e9))
hi = -lo
deps = bpy.context.evaluated_depsgraph_get()
for ob in scene.objects:
    if ob.type != "MESH":
        continue
    ev = ob.evaluated_get(deps)
    me = ev.to_mesh()
    for v in me.vertices:
        p = ev.matrix_world @ v.co
        lo = Vector(map(min, lo, p))
        hi = Vector(map(max, hi, p))
    ev.to_mesh_clear()
centre = (lo + hi) / 2
radius = (hi - lo).length / 2
print(f"preview bounds {tuple(round(c, 2) for c in lo)} .. {tuple(round(c, 2) for c in hi)}")

# The snow it stands on.
me = bpy.data.meshes.new("Ground")
g = max(radius * 6, 20)
gz = min(0.0, lo.z)  # models whose origin is not at their base (the cabin) stand on it too
me.from_pydata([(-g, -g, gz), (g, -g, gz), (g, g, gz), (-g, g, gz)], [], [(0, 1, 2, 3)])
ground = bpy.data.objects.new("Ground", me)
scene.collection.objects.link(ground)
mat = bpy.data.materials.new("Snow")
mat.use_nodes = True
mat.node_tree.nodes["Principled BSDF"].inputs["Base Color"].default_value = (0.9, 0.93, 0.98, 1)
me.materials.append(mat)

sun = bpy.data.objects.new("Sun", bpy.data.lights.new("Sun", "SUN"))
sun.data.energy = 2.2
sun.data.angle = math.radians(8)
sun.rotation_euler = (math.radians(50), 0, math.radians(-35))
scene.collection.objects.link(sun)

world = bpy.data.worlds.new("Sky")
world.use_nodes = True
world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.55, 0.72, 0.9, 1)
world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.55
scene.world = world

cam = bpy.data.objects.new("Camera", bpy.data.cameras.new("Camera"))
cam.data.lens = 50
scene.collection.objects.link(cam)
elev, yaw = math.radians(float(opts["--elev"])), math.radians(float(opts["--yaw"]))
direction = Vector((math.sin(yaw) * math.cos(elev), -math.cos(yaw) * math.cos(elev), math.sin(elev)))
fov = 2 * math.atan(18 / cam.data.lens)
dist = radius / math.sin(fov / 2) * 1.05 / float(opts["--zoom"])
if opts["--look"]:
    centre = Vector([float(x) for x in opts["--look"].split(",")])
cam.location = centre + direction * dist
cam.rotation_euler = (-direction).to_track_quat("-Z", "Y").to_euler()
cam.data.clip_end = dist * 4
scene.camera = cam

scene.render.engine = "CYCLES"
scene.cycles.device = "CPU"
scene.cycles.samples = int(opts["--samples"])
scene.cycles.use_denoising = False
scene.render.resolution_x, scene.render.resolution_y = size
scene.render.resolution_percentage = 100
scene.view_settings.view_transform = "Standard"
scene.render.filepath = out
bpy.ops.render.render(write_still=True)
