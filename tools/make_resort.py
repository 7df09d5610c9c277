#!/usr/bin/env python3
"""Writes assets/scenes/resort.json, the resort the game opens.

The resort is authored here as code because most of it is repeated shapes (trees, fences, tables,
slots) placed by simple rules. Edit this file, run it, and commit both it and the JSON:

    tools/make_resort.py && build/release/frostpeak check-scene assets/scenes/resort.json

World: x right (east), y up, z forward (north). The ground's top is at y = 0; the player's pivot is
held at y = 2.75 by its behaviour, so its capsule and model hang 1.75 below the pivot.

The map, from the south entrance northwards:
    z -70 .. -50  the road in from the valley: spawn point, exit
    z -30 .. +10  the plaza: start point, coffee shop (east), ski-kit shop (west)
    z +15 .. +40  igloo site (north-west), parking lot (north-east), garage (north)
    z +45 .. +90  the mountain with the cable car's two stations
"""

import json
import math
import os
import sys

# ---------------------------------------------------------------------------------------------
# Palette
SNOW = [0.93, 0.95, 0.99]
SNOW_SHADE = [0.84, 0.88, 0.95]
ROAD = [0.72, 0.74, 0.80]      # packed snow
PLAZA = [0.66, 0.62, 0.58]     # paving stone
DECK = [0.66, 0.50, 0.36]      # a terrace's boards
WOOD = [0.55, 0.36, 0.22]
WOOD_DARK = [0.38, 0.24, 0.15]
ROOF_RED = [0.78, 0.22, 0.20]
ROOF_BLUE = [0.25, 0.42, 0.70]
PINE = [0.16, 0.42, 0.28]
TRUNK = [0.40, 0.27, 0.18]
ROCK = [0.55, 0.58, 0.64]
GOLD = [1.00, 0.80, 0.15]
ZONE = [0.30, 0.75, 0.95]
ZONE_GOLD = [1.0, 0.85, 0.3]
MARKER = [1.0, 0.55, 0.1]
COFFEE = [0.35, 0.20, 0.12]
CUP = [0.96, 0.96, 0.92]
CLOTHES = [[0.85, 0.25, 0.25], [0.25, 0.55, 0.85], [0.95, 0.75, 0.20], [0.45, 0.75, 0.40]]
SKINTONE = [0.96, 0.80, 0.66]

BOX, SPHERE, CYLINDER, CAPSULE, CONE, PLANE, QUAD = range(7)

# How the top of a ground box is drawn (MeshRenderer.pattern), worked out by the renderer from
# the world position.
PAT_PLAIN, PAT_SNOW, PAT_PAVING, PAT_BOARDS, PAT_ROAD, PAT_PARKING = range(6)

# Snow clearing as paint: the snowed-in roads and the snowy ground carry a paint surface that
# starts white; the plough's blade paints the cleared colour onto it.
CLEARED = [0.60, 0.63, 0.70]
PAINT_LAYER_SNOW = 0
BLADE_WIDTH = 2.6


def snow_surface(o, density, counted=False):
    """Makes a ground or road box paintable: its top starts snowed in. A counted road also
    reports the share the plough has cleared. The box itself should be SNOW-white, as it lies
    under the snow: then the window draws the paint over it only near the plough's tracks."""
    comps = o.setdefault("components", [])
    comps.append({"type": "PaintSurface", "density": density, "baseColor": SNOW,
                  "colors": [CLEARED], "layer": PAINT_LAYER_SNOW})
    if counted:
        comps.append({"type": "PaintCoverageCounter", "contributions": [{"color": CLEARED}]})
    return o

# Eases, as the engine numbers them (platform/Tween.h).
EASE_LINEAR, EASE_OUT_QUAD, EASE_OUT_BACK = 0, 2, 11

# The height at which the player's pivot is held (the model hangs below it).
PIVOT = 2.75

# Layers: 2 trigger volumes and customers (unseen by the plough's ray), 7 ground that is never
# snow, 8 the plough, 9 the player.
LAYER_PLAYER = 9
LAYER_NO_SNOW = 7


# ---------------------------------------------------------------------------------------------
# Builders


def obj(name, pos=None, rot=None, scale=None, tag=None, layer=None, active=None, comps=(),
        children=()):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [round(v, 3) for v in pos]
    if rot is not None:
        o["rotation"] = [round(v, 3) for v in rot]
    if scale is not None:
        o["scale"] = [round(v, 4) for v in scale]
    comps = [c for c in comps if c]
    if comps:
        o["components"] = list(comps)
    children = [c for c in children if c]
    if children:
        o["children"] = list(children)
    return o


def mesh(kind=BOX, color=SNOW, shadow=True, emission=None):
    c = {"type": "MeshRenderer", "mesh": kind, "color": color, "castShadow": shadow}
    if emission:
        c["emissionColor"] = emission
    return c


def model(name, shadow=True, color=None, far=None, outline=False, distant=None,
          distant_outline=False):
    """A model from assets/models/ (made by the Blender scripts in tools/art/); with `far`, its
    lower-detail twin "<name>_far" takes over beyond that many metres from the camera, and
    casts its shadow always; with `outline`, "<name>_shadow" casts it instead; with `distant`,
    the plainest twin "<name>_distant" is drawn, and casts, beyond that many metres; with
    `distant_outline`, "<name>_distant_shadow" casts there instead."""
    c = {"type": "ModelRenderer", "model": name, "castShadow": shadow}
    if color:
        c["color"] = color
    if far:
        c["farModel"] = name + "_far"
        c["farDistance"] = far
    if outline:
        c["shadowModel"] = name + "_shadow"
    if distant:
        c["distantModel"] = name + "_distant"
        c["distantDistance"] = distant
        if distant_outline:
            c["distantShadowModel"] = name + "_distant_shadow"
    return c


def prop(name, model_name, pos=(0, 0, 0), rot=None, scale=None, shadow=True, far=None,
         outline=False, distant=None, distant_outline=False, **kw):
    """A visible model with nothing else on it. Models face +z; the resort's buildings face
    south (-z), so most stand turned round (rot y 180)."""
    return obj(name, pos=pos, rot=rot, scale=scale,
               comps=[model(model_name, shadow, far=far, outline=outline, distant=distant,
                            distant_outline=distant_outline)],
               **kw)


# Beyond these distances from the camera (metres) people, pines, snowmen, road gates, fences and
# lamp posts are drawn by their lower-detail twins. The playing camera stands about 35 m from
# the player (some 23 m while the first view settles).
PERSON_FAR = 30
# Beyond this, people (some 25 pixels tall there in a 720-line window) by their plainest twins.
PERSON_DISTANT = 55
PINE_FAR = 32
# Beyond this, pines (some 60 pixels tall there) are pictures of themselves on cards.
PINE_IMPOSTOR = 55
PROP_FAR = 32
# Beyond these, fences, snowmen, rocks, road gates and the parking booth (a few pixels to a few
# tens across there), and the garage, the cable car's stations and pylon and the plough (some
# 40-90 pixels wide), by their plainest twins "<name>_distant".
PROP_DISTANT = 55
BUILDING_DISTANT = 80


# The clips of the people's shared rig, and how long each lasts (tools/art/person.py).
WALK_CLIP = 16 / 24
IDLE_CLIP = 2.0


def box_collider(size=(1, 1, 1), center=(0, 0, 0), trigger=False):
    c = {"type": "BoxCollider", "size": list(size), "isTrigger": trigger}
    if any(center):
        c["center"] = list(center)
    return c


def shape(name, kind, pos, scale, color, rot=None, shadow=True, emission=None, **kw):
    """A visible primitive with nothing else on it."""
    return obj(name, pos=pos, rot=rot, scale=scale, comps=[mesh(kind, color, shadow, emission)],
               **kw)


def walkable(name, pos, size, color, rot=None, tag=None, layer=None, pattern=PAT_PLAIN):
    """Ground that customers walk on: a flat box whose top is at pos.y. The customers' roads
    (tag "NpcRoad") are trigger volumes, so that the player's feet notice them. `pattern` is how
    its top is drawn (snow, paving, boards, road, parking)."""
    x, y, z = pos
    road = tag == "NpcRoad"
    look = mesh(BOX, color, shadow=False)
    if pattern:
        look["pattern"] = pattern
    return obj(name, pos=(x, y - 0.5 * size[1], z), rot=rot, scale=size, tag=tag, layer=layer,
               comps=[look, {"type": "NavWalkable"},
                      box_collider((1, 1.5, 1) if road else (1, 1, 1), trigger=road)])


def solid(name, pos, size, color, kind=BOX, rot=None, nav=True):
    """A block that stands on the ground, blocks the player and is cut out of the walkable mesh."""
    x, y, z = pos
    comps = [mesh(kind, color), box_collider()]
    if nav:
        comps.append({"type": "NavWalkable"})
    return obj(name, pos=(x, y + 0.5 * size[1], z), rot=rot, scale=size, comps=comps)


def label(name, text, pos, size=30, color=(1, 1, 1), world=True, anchor=None, offset=None,
          box=(200, 50), active=None):
    canvas = {"type": "Canvas", "worldSpace": world, "size": [box[0], box[1], 0]}
    if anchor:
        canvas["anchor"] = [anchor[0], anchor[1], 0]
    if offset:
        canvas["offset"] = [offset[0], offset[1], 0]
    return obj(name, pos=pos, active=active,
               comps=[canvas, {"type": "UiText", "text": text, "fontSize": size,
                               "color": list(color)}])


def bar(name, pos, world=True, anchor=None, box=(120, 16), color=(0.3, 0.9, 0.4), active=None,
        radial=False):
    canvas = {"type": "Canvas", "worldSpace": world, "size": [box[0], box[1], 0]}
    if anchor:
        canvas["anchor"] = [anchor[0], anchor[1], 0]
    return obj(name, pos=pos, active=active,
               comps=[canvas, {"type": "UiImage", "color": list(color) + [0.95],
                               "fillMethod": 1 if radial else 0}])


# The three pine models and their heights: tall and slim, round and full, small.
PINES = [("pine_a", 6.0), ("pine_b", 5.0), ("pine_c", 3.2)]


def pine(name, x, z, h=6.0, kind=None):
    """A pine about h tall; `kind` picks the shape (by default from the name's number)."""
    if kind is None:
        kind = sum(ord(ch) for ch in name) % len(PINES)
    model_name, height = PINES[kind]
    s = h / height
    return obj(name, pos=(x, 0, z), rot=(0, (sum(ord(ch) for ch in name) * 47) % 360, 0),
               children=[obj("Tree", pos=(0, 0, 0), scale=(s, s, s), comps=[
                   dict(model(model_name, far=PINE_FAR), impostorDistance=PINE_IMPOSTOR)])])


def chalet(name, pos, size, wall=WOOD, roof=ROOF_RED, rot=0, door=True, look=None,
           distant=None):
    """A small building: walls, a pitched roof, a door and windows; or, with `look`, that model
    (facing south) over the same collider and walkable cut-out."""
    w, h, d = size
    x, y, z = pos
    if look:
        return obj(name, pos=(x, y, z), rot=(0, rot, 0),
                   comps=[box_collider((w, h, d), (0, h / 2, 0)),
                          {"type": "NavWalkable", "size": [w, h, d], "center": [0, h / 2, 0]}],
                   children=[prop("Model", look, rot=(0, 180, 0), distant=distant)])
    parts = [
        shape("Walls", BOX, (0, h / 2, 0), (w, h, d), wall),
        shape("RoofL", BOX, (-w / 4, h + 0.6, 0), (w / 2 + 0.8, 0.4, d + 0.8), roof,
              rot=(0, 0, 28)),
        shape("RoofR", BOX, (w / 4, h + 0.6, 0), (w / 2 + 0.8, 0.4, d + 0.8), roof,
              rot=(0, 0, -28)),
        shape("Snow", BOX, (0, h + 1.35, 0), (1.2, 0.35, d + 0.9), SNOW),
        shape("WindowL", BOX, (-w / 3, h * 0.6, -d / 2 - 0.02), (1.0, 0.9, 0.05),
              [0.95, 0.85, 0.45], emission=[0.9, 0.7, 0.3, 0.6]),
        shape("WindowR", BOX, (w / 3, h * 0.6, -d / 2 - 0.02), (1.0, 0.9, 0.05),
              [0.95, 0.85, 0.45], emission=[0.9, 0.7, 0.3, 0.6]),
    ]
    if door:
        parts.append(shape("Door", BOX, (0, 1.1, -d / 2 - 0.03), (1.2, 2.2, 0.06), WOOD_DARK))
    return obj(name, pos=(x, y, z), rot=(0, rot, 0),
               comps=[box_collider((w, h, d), (0, h / 2, 0)), {"type": "NavWalkable",
                                                             "size": [w, h, d],
                                                             "center": [0, h / 2, 0]}],
               children=parts)


def zone_pad(color, size=(5, 5)):
    return [
        shape("Pad", BOX, (0, 0.03, 0), (size[0], 0.06, size[1]), color, shadow=False),
        shape("PadInner", BOX, (0, 0.05, 0), (size[0] - 0.6, 0.06, size[1] - 0.6), SNOW_SHADE,
              shadow=False),
    ]


# ---------------------------------------------------------------------------------------------
# Templates: objects copied at run time


def templates():
    popup = obj("MoneyPopup", comps=[
        {"type": "Canvas", "worldSpace": True, "size": [120, 44, 0]},
        {"type": "UiText", "text": "+15", "fontSize": 36, "color": GOLD + [1]}])
    coin = obj("Coin", comps=[], children=[prop("Face", "coin")])
    # A paper-money piece. Its natural scale is tiny: the wallet grows it to (250, 250, 100) as
    # it lands, so the visible size is set by the child's scale times that.
    # The bundle of notes (the money model, 0.32 x 0.16 x 0.19 m) turned back upright and
    # scaled against the wallet's growth to about 0.8 x 0.15 x 0.45 m.
    money_piece = obj("MoneyPiece", pos=(0, -20, 0), rot=(-90, 0, 0), children=[
        prop("Note", "money", rot=(90, 0, 0), scale=(0.01, 0.0094, 0.0095))])
    coin_icon = obj("CoinIcon", comps=[
        {"type": "Canvas", "worldSpace": False, "anchor": [0, 0, 0], "size": [28, 28, 0]},
        {"type": "UiImage", "color": GOLD + [1], "fillMethod": 1}])
    cup = obj("Cup", children=[prop("Body", "cup")])
    footprint = obj("Footprint", children=[
        shape("Print", BOX, (0, 0.02, 0), (0.28, 0.02, 0.5), SNOW_SHADE, shadow=False)])

    # Six looks on one rig: the customer's body poses whichever is shown.
    looks = [prop(f"Look{i}", f"person_{k}", far=PERSON_FAR, outline=True,
                 distant=PERSON_DISTANT, distant_outline=True) for i, k in enumerate("abcdef")]
    customer = obj("Customer", tag="Npc", layer=2, comps=[
        {"type": "NavMeshAgent", "speed": 4.0, "acceleration": 10, "angularSpeed": 360,
         "radius": 0.45, "height": 2.0, "stoppingDistance": 0.1},
        # Kept clear of the ground, so that standing customers touch only the zones they are in.
        {"type": "CapsuleCollider", "radius": 0.45, "height": 1.7, "center": [0, 1.15, 0],
         "isTrigger": True},
        {"type": "NpcNavMesh", "_animator": "./Body",
         "skin": [f"./Body/Look{i}" for i in range(6)],
         "handTransform": "./Body/Hand"},
    ], children=[
        obj("Body", comps=[{"type": "Animator",
                            "parameters": [{"name": "Move"}, {"name": "Sit"}],
                            "states": [{"name": "Idle", "length": IDLE_CLIP, "clip": "Idle"},
                                       {"name": "Sit", "when": "Sit", "length": IDLE_CLIP,
                                        "clip": "Sit"},
                                       {"name": "Walk", "when": "Move", "length": WALK_CLIP,
                                        "clip": "Walk"}]}],
            # A ski kit is carried in both hands, in front of the chest.
            children=looks + [obj("Hand", pos=(0, 1.15, 0.4))]),
    ])
    # Three car bodies; the fourth look is the first in another colour.
    bodies = [obj(f"Body{i}", comps=[model(m, color=c, outline=True)]) for i, (m, c) in enumerate(
        [("car_a", None), ("car_b", None), ("car_c", None), ("car_a", [0.55, 0.8, 0.65, 1])])]
    car = obj("Car", tag="NpcCar", layer=2, comps=[
        {"type": "NavMeshAgent", "speed": 6.0, "acceleration": 8, "angularSpeed": 180,
         "radius": 1.2, "height": 2.0, "stoppingDistance": 0.3},
        box_collider((2.0, 1.6, 4.0), (0, 0.8, 0), trigger=True),
        {"type": "NpcCarNavMesh", "skin": ["./Bodies/Body0", "./Bodies/Body1", "./Bodies/Body2",
                                            "./Bodies/Body3"]},
    ], children=[obj("Bodies", children=bodies)])
    ski_kit = obj("SkiKit", children=[prop("Kit", "ski_kit")])
    cabin = obj("Cabin", comps=[{"type": "Rigidbody"}], children=[prop("Gondola", "cable_cabin")])
    return [coin, money_piece, coin_icon, cup, footprint, customer, car, ski_kit, cabin, popup]


# ---------------------------------------------------------------------------------------------
# The live scene


def money_pile(name, pos):
    """A money pile: a trigger the player walks into and eight slots in two rows."""
    slots = []
    for i in range(8):
        col, row = i % 4, i // 4
        slots.append(obj(f"Slot{i}", pos=(-1.2 + col * 0.8, 0, -0.3 + row * 0.6)))
    return obj(name, pos=pos, comps=[
        box_collider((3.6, 2.0, 2.2), (0, 1.0, 0), trigger=True),
        {"type": "MoneyStack", "moneyStacks": [f"./Slot{i}" for i in range(8)],
         "easeType": EASE_OUT_QUAD},
    ], children=[shape("Mat", BOX, (0, 0.02, 0), (3.6, 0.04, 2.0), [0.9, 0.85, 0.6],
                       shadow=False)] + slots)


def purchase_zone(name, shop_id, pos, business, price_text):
    return obj(name, pos=pos, comps=[
        box_collider((5, 3, 5), (0, 1.5, 0), trigger=True),
        {"type": "ObjectControl", "ID": shop_id, "moneyManager": "/Managers/MoneyManager",
         "playerMovement": "/Player", "sellBarUI": "./Bar", "spawnObject": business,
         "sellBar": "./Bar", "sellPriceText": "./Price"},
    ], children=zone_pad(ZONE_GOLD) + [
        label("Price", price_text, (0, 3.2, 0), size=34, color=(1, 0.95, 0.4)),
        bar("Bar", (0, 2.5, 0)),
        shape("Coin", CYLINDER, (0, 1.6, 0), (1.2, 0.1, 1.2), GOLD, rot=(90, 0, 0),
              emission=[0.6, 0.45, 0.0, 0.5]),
    ])


def coffee_shop():
    """The coffee business: hidden until zone 1002 is bought."""
    tables = []
    piles = []
    for i in range(3):
        x = -3 + i * 7
        # Tables stand in a row across the terrace, south of the machine, with their seats on
        # the south side. Customers come up from the road in the south-west and leave that way
        # again; the row keeps the way to and from each seat clear of the other tables' zones
        # (customers walking through a zone would join that table's group). Each zone reaches
        # only just past its seat on the south side, so that customers walking past stay out.
        # The table group's child order matters: 0 the table itself (with its seat and cup
        # point), 1 the zone with the table behaviour (and nothing under it but served cups),
        # 2 the seated customer once one has arrived.
        tables.append(obj(f"Table{i}", pos=(x, 0, -7), children=[
            obj("Top", children=[
                prop("Table", "table"),
                obj("CupPoint", pos=(0, 1.12, -0.3)),
                obj("Seat", pos=(0, 0, -1.3), tag="Chair",
                    comps=[box_collider((0.8, 2, 0.8), (0, 1, 0), trigger=True)], children=[
                        prop("Stool", "stool")]),
                # The zone where the player serves, drawn on the ground under the table.
                obj("ZonePad", pos=(0, 0, -0.3), children=zone_pad(ZONE, (4.0, 4.0))),
            ]),
            obj("Zone", comps=[
                box_collider((4.0, 3, 4.0), (0, 1.5, -0.3), trigger=True),
                {"type": "NpcTable", "spawnManager": "/Managers/SpawnManager",
                 "coffeStack": "/CoffeeShop/Machine", "target": "../Top/CupPoint",
                 "npcCoffeFinishTarget": "/Road/ExitPoint", "moneyStack": f"/CoffeeShop/Pile{i}",
                 "ID": i},
            ]),
        ]))
        # Each table's pile north of it, on the player's way to the machine; the middle one a
        # little to the west, clear of the machine's zone.
        piles.append(money_pile(f"Pile{i}", (x - (3.2 if i == 1 else 0), 0, -3.6)))
    machine = obj("Machine", pos=(5, 0, 0), comps=[
        box_collider((4, 3, 3), (0, 1.5, -1.5), trigger=True),
        {"type": "CoffeStack", "coffePrefab": "@Cup", "coffePrefabSpawn": "./Spout",
         "target": "/Player/Skin/Tray",
         "targetPosition": ["/Player/Skin/Tray/Slot0", "/Player/Skin/Tray/Slot1",
                            "/Player/Skin/Tray/Slot2"],
         "sellBarUI": "./Bar", "sellBar": "./Bar"},
    ], children=[
        prop("Counter", "coffee_counter", (0, 0, 1.0), rot=(0, 180, 0)),
        # The counter and the space behind it up to the building's wall stop the player.
        obj("CounterBlock", pos=(0, 0.6, 1.7), comps=[box_collider((4.2, 1.2, 2.6))]),
        prop("Body", "coffee_machine", (0, 1.2, 1.2), rot=(0, 180, 0)),
        obj("Spout", pos=(0, 1.4, 0.6)),
        bar("Bar", (0, 3.2, 0), box=(110, 110), radial=True, color=(1, 0.8, 0.3), active=False),
        zone_pad(ZONE)[1] | {"position": [0, 0.04, -1.5]},
    ])
    return obj("CoffeeShop", pos=(30, 0, 0), active=False, children=[
        chalet("Building", (7, 0, 6), (10, 4.5, 6), roof=ROOF_RED, look="coffee_shop"),
        label("Sign", "COFFEE", (7, 7.8, 3), size=36, color=(1, 0.9, 0.7)),
        machine,
        walkable("Terrace", (1.5, 0.02, -3), (25, 0.1, 22), DECK, pattern=PAT_BOARDS),
    ] + tables + piles + [
        obj("Tables", comps=[{"type": "SceneOneObjetManager",
                              "tables": ["/CoffeeShop/Table0", "/CoffeeShop/Table1",
                                         "/CoffeeShop/Table2"]}]),
    ])


def bubble(name, text, text_color, width, active=None):
    """A speech bubble over a route customer's head: a world-space card with a line of text."""
    return obj(name, pos=(0, 3.1, 0), active=active, comps=[
        {"type": "Canvas", "worldSpace": True, "size": [width, 44, 0]},
        {"type": "UiImage", "color": [1, 1, 1, 0.9]},
        {"type": "UiText", "text": text, "fontSize": 24, "color": text_color}])


def coffee_road(scene):
    """The coffee road: a snowed-in trail from the east that the player ploughs, and the route
    customers who wait at its far end until it is cleared (or the player nudges them on).

    The road itself is always there, so the plough can clear it at any time. The three route
    customers come with the coffee shop: their managers (one per lane, each with one table, so
    that every customer has a lane and a standing place of its own) are put into the coffee shop
    object, which is shown when the shop is bought. Adds the route customer's template to the
    scene and returns the road's group.

    The customers walk west along their lanes (they always face west), step onto the terrace and
    stand on mats of their own south-east of the coffee machine, well away from the tables' seats
    and zones, where they ask for a coffee."""
    scene["templates"].append(obj("RouteCustomer", rot=(0, -90, 0), layer=2, comps=[
        # Kept clear of the ground, like the walking customers; the player touches it.
        {"type": "CapsuleCollider", "radius": 0.6, "height": 1.8, "center": [0, 1.1, 0],
         "isTrigger": True},
        {"type": "NpcController", "moveSpeed": 3.0, "orderPanel": "./OrderBubble",
         "orderPanel2": "./WaitBubble"},
    ], children=[
        # A hiker with a backpack, waiting, or walking the trail: its controller moves it
        # without telling an animator, so the animator sees the move itself.
        obj("Body", comps=[{"type": "Animator", "movingParameter": "Move",
                            "parameters": [{"name": "Move"}], "states": [
            {"name": "Idle", "length": IDLE_CLIP, "clip": "Idle"},
            {"name": "Walk", "when": "Move", "length": WALK_CLIP, "clip": "Walk"}]}], children=[
            prop("Look", "person_d", far=PERSON_FAR, outline=True,
                 distant=PERSON_DISTANT, distant_outline=True),
            shape("Pack", BOX, (0, 1.15, -0.42), (0.55, 0.6, 0.3), [0.3, 0.5, 0.35])]),
        bubble("OrderBubble", "Coffee?", [0.35, 0.2, 0.12], 110, active=False),
        bubble("WaitBubble", "Clear the trail!", [0.2, 0.3, 0.6], 190),
    ]))

    # Each lane leaves the road at its own column, steps onto the terrace and ends at its place.
    # Starts and places stand in slanting rows, so that neither the customers nor their bubbles
    # cover one another (walking together they keep about two units apart), and no lane runs
    # through another customer's waypoint.
    lanes = [-15.4, -17.0, -18.6]  # z of each lane, north to south
    points = []
    mats = []
    for k, z in enumerate(lanes):
        x = 36.8 + 1.8 * k
        place = (x, 0, -6.4 - 1.8 * k)
        points += [obj(f"Start{k}", pos=(54 + 1.2 * k, 0, z)),
                   obj(f"Road{k}a", pos=(47, 0, z)), obj(f"Road{k}b", pos=(x, 0, z)),
                   obj(f"Step{k}", pos=(x, 0, -12)), obj(f"Place{k}", pos=place)]
        # In the coffee shop's frame (it stands at (30, 0, 0)).
        mats.append(shape(f"StandingMat{k}", CYLINDER, (x - 30, 0.05, place[2]), (1.1, 0.03, 1.1),
                          WOOD, shadow=False))
    # Snowed in until the plough clears it; layer 0, so that the plough's ray counts it as snow.
    road = snow_surface(walkable("CoffeeRoad", (46, 0.03, -17), (24, 0.1, 4.2), SNOW,
                                 tag="NpcRoad", layer=0, pattern=PAT_SNOW), 8, counted=True)
    # Snow poles with red tips mark the trail's edges while it lies under the snow.
    poles = []
    for i, x in enumerate(range(36, 58, 5)):
        for side, z in (("N", -14.6), ("S", -19.4)):
            poles.append(obj(f"Pole{side}{i}", pos=(x, 0, z), children=[
                shape("Stick", CYLINDER, (0, 0.7, 0), (0.12, 0.7, 0.12), [0.95, 0.6, 0.1]),
                shape("Tip", CYLINDER, (0, 1.5, 0), (0.14, 0.12, 0.14), ROOF_RED)]))
    group = obj("CoffeeRoute", children=[
        road,
        shape("TrailPost", BOX, (61.5, 1.1, -17), (0.25, 2.2, 0.25), WOOD_DARK),
        shape("TrailBoard", BOX, (61.5, 2.0, -17), (2.2, 0.7, 0.12), WOOD),
        label("TrailSign", "CAFE TRAIL", (61.5, 3.0, -17), size=24, color=WOOD_DARK),
    ] + poles + points)

    managers = []
    for k in range(len(lanes)):
        at = "/CoffeeRoute/"
        managers.append(obj(f"RouteLane{k}", comps=[{
            "type": "CusmtomerManager", "customerPrefab": "@RouteCustomer",
            "coffeRoad": at + "CoffeeRoad",
            "coffeTransformSpawn": [at + f"Start{k}"],
            "coffeRoadTransform": [at + f"Road{k}a", at + f"Road{k}b"],
            "coffeTableRoadTransform": [at + f"Step{k}", at + f"Place{k}"],
            "coffeTableTransform": [f"/CoffeeShop/Table{k}"]}]))
    shop = next(item for item in scene["objects"] if item["name"] == "CoffeeShop")
    shop["children"] += managers + mats
    return group


def marker(i, pos, zone=None):
    """A tutorial marker: a bobbing arrow over the next goal; `zone` is the tutorial zone that
    belongs to it, active only while the marker is shown."""
    children = [
        # A glowing sign in the air: no shadow (it bobs, and would redraw the sun's map).
        shape("Arrow", CONE, (0, 5.2, 0), (1.0, -1.4, 1.0), MARKER, shadow=False,
              emission=[1, 0.45, 0, 0.6]),
        shape("Ring", CYLINDER, (0, 0.06, 0), (3.2, 0.03, 3.2), MARKER, shadow=False,
              emission=[1, 0.45, 0, 0.4]),
    ]
    if zone:
        children.append(zone)
    # Hidden until the tutorial's step shows it.
    return obj(f"Marker{i}", pos=pos, active=False, children=children)


def tutorial_zone(kind, level, size=(4, 3, 4), target=None):
    c = {"type": kind, "level": level}
    if target:
        c["target"] = target
    return obj("Zone", comps=[box_collider(size, (0, size[1] / 2, 0), trigger=True), c])


def view(name, pos, look_at):
    """A scripted camera view looking from `pos` at `look_at`, hidden until a step shows it."""
    dx, dy, dz = (look_at[i] - pos[i] for i in range(3))
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return obj(name, pos=pos, rot=(pitch, yaw, 0), active=False,
               comps=[{"type": "Camera", "fieldOfView": 50}])


def view_from_south(name, pos, look_at):
    """A scripted view at the height and distance of `pos` but straight south of `look_at`,
    so that it faces north like the follow camera: the stick keeps its meaning while it shows."""
    d = math.hypot(pos[0] - look_at[0], pos[2] - look_at[2])
    return view(name, (look_at[0], pos[1], look_at[2] - d), look_at)


def tutorial():
    """The fourteen-step tutorial: markers with their zones, the hand hint, the outline, the zone
    of step 3 and the scripted camera views. Every zone sits inside the marker that shows it, so
    a step can only be reached after the step before it."""
    markers = [
        marker(0, (0, 0, -15), tutorial_zone("TutorialOk", 1)),
        marker(1, (0, 0, -6), tutorial_zone("TutorialOk", 2)),
        marker(2, (11, 0, -1), tutorial_zone("TutorialOk", 4)),
        # Over the coffee purchase zone: fires once the coffee shop stands.
        marker(3, (17, 0, -1), tutorial_zone("TutorialOkStay", 5, (5, 3, 5), "/CoffeeShop")),
        marker(4, (35, 0, -1.5), tutorial_zone("TutorialOk", 6)),
        marker(5, (34, 0, -7)),  # over the middle table: deliveries lead on
        marker(6, (-17, 0, -1), tutorial_zone("TutorialOkStay", 8, (5, 3, 5), "/SkiShop")),
        marker(7, (-30, 0, -3)),  # the ski-kit stack: deliveries lead on
        marker(8, (-24, 0, -8), tutorial_zone("TutorialOk", 10)),
        marker(9, (-18, 0, 18), tutorial_zone("TutorialOkStay", 11, (5, 3, 5), "/Igloo")),
        marker(10, (30, 0, 22), tutorial_zone("TutorialOk", 12, (8, 3, 8))),
        marker(11, (-22, 0, 40), tutorial_zone("TutorialOk", 13, (6, 3, 4))),
    ]
    level3 = obj("Step3Zone", pos=(7, 0, -3), active=False, comps=[
        box_collider((4, 3, 4), (0, 1.5, 0), trigger=True),
        {"type": "TutorialTrigger", "level": 3}], children=zone_pad(MARKER, (4, 4)))
    outline = obj("CoffeeRoadOutline", pos=(9, 0, -3), active=False, children=[
        shape("North", BOX, (0, 0.08, 3.2), (14, 0.06, 0.3), MARKER, shadow=False,
              emission=[1, 0.45, 0, 0.7]),
        shape("South", BOX, (0, 0.08, -3.2), (14, 0.06, 0.3), MARKER, shadow=False,
              emission=[1, 0.45, 0, 0.7]),
    ])
    spots = [
        ((0, 30, -40), (0, 0, -5)),      # 0 the plaza
        ((20, 22, 30), (20, 0, 40)),     # 1 the garage (not used by the script)
        ((5, 12, -16), (14, 0, -1)),     # 2 the way to the coffee shop
        ((10, 14, -14), (22, 0, 0)),     # 3 the coffee shop's site
        ((26, 10, -12), (35, 0, 0)),     # 4 the coffee machine
        ((14, 12, -12), (24, 0, -2)),    # 5 the tables
        ((-20, 20, 30), (-22, 10, 50)),  # 6 the cable car (not used by the script)
        ((-6, 12, -14), (-17, 0, -1)),   # 7 the ski-kit shop's site
        ((0, 25, 10), (0, 0, 40)),       # 8 the north road (not used by the script)
        ((-18, 12, -14), (-30, 0, 3)),   # 9 the ski-kit shop
        ((-12, 10, -16), (-24, 0, -8)),  # 10 the ski queue
        ((-8, 14, 6), (-24, 0, 22)),     # 11 the igloo's site
        ((16, 16, 8), (30, 0, 24)),      # 12 the parking lot
    ]
    views = [view_from_south(f"View{i}", p, t) for i, (p, t) in enumerate(spots)]
    views.append(view_from_south("CoffeeView", (12, 14, -16), (26, 0, 0)))
    views.append(view_from_south("SkiView", (-12, 14, -16), (-26, 0, 0)))
    manager = {
        "type": "TutorialManager", "coffe1": "/Zones/CoffeeZone", "snowBoard1": "/Zones/SkiZone",
        "igloo1": "/Zones/IglooZone", "parking": "/ParkingLot/Sign",
        "coffe1Camera": "/Tutorial/Views/CoffeeView", "snow1Camera": "/Tutorial/Views/SkiView",
        "tutorialCameras": [f"/Tutorial/Views/View{i}" for i in range(13)],
        "okPrefab": [f"/Tutorial/Markers/Marker{i}" for i in range(12)],
        "handObject": "/UI/Hand", "level2Outline": "/Tutorial/CoffeeRoadOutline",
        "level3Trigger": "/Tutorial/Step3Zone",
    }
    return obj("Tutorial", comps=[manager], children=[
        obj("Markers", children=markers), level3, outline, obj("Views", children=views)])


def templates_snow():
    """The cleared-ground areas the plough lays, one per blade size."""
    out = []
    for name, size in (("ClearedCircle", 2.4), ("ClearedCircle2", 3.4), ("ClearedCircle3", 4.4)):
        out.append(obj(name, children=[
            shape("Disc", CYLINDER, (0, 0, 0), (size, 0.02, size), [0.74, 0.78, 0.86],
                  shadow=False)]))
    out.append(obj("ClearedSquare", children=[
        shape("Patch", BOX, (0, 0, 0), (1, 0.04, 1), [0.74, 0.78, 0.86], shadow=False)]))
    return out


def garage_leaf(name, look, pos):
    """One leaf of the garage's door: closed at rest, swung open while its parameter says."""
    return obj(name, pos=pos, rot=(0, 180, 0), comps=[
        model(look),
        {"type": "Animator", "parameters": [{"name": "Open"}, {"name": "Close"}],
         "states": [{"name": "Closed", "length": 0.5, "clip": "Closed"},
                    {"name": "Open", "when": "Open", "length": 0.5, "clip": "Open"}]}])


def garage():
    """The garage: the plough parks in it, its zone sells the plough's snow, and the upgrade
    area beside it opens the upgrade view."""
    return obj("Garage", children=[
        chalet("Shed", (18, 0, 44), (10, 5, 8), wall=[0.62, 0.62, 0.66], roof=ROOF_BLUE,
               door=False, look="garage_shed", distant=BUILDING_DISTANT),
        # The two door leaves at the shed's opening; they swing open while the player is near.
        garage_leaf("LeafL", "garage_door", (15.2, 0, 39.78)),
        garage_leaf("LeafR", "garage_door_r", (20.8, 0, 39.78)),
        obj("Doorway", pos=(18, 0, 37), comps=[
            box_collider((10, 3, 9), (0, 1.5, 0), trigger=True),
            {"type": "DoorOpenClose", "Door1": "/Garage/LeafL", "Door2": "/Garage/LeafR"}]),
        label("Sign", "GARAGE", (18, 7.6, 40), size=32, color=(0.85, 0.9, 1)),
        # The apron is swept ground: the plough never loads snow here, parked or driven.
        # It overlaps the parking lot's corner, so its top stands clear of the lot's (0.02).
        walkable("Apron", (18, 0.045, 36), (14, 0.1, 12), [0.62, 0.64, 0.7],
                 layer=LAYER_NO_SNOW, pattern=PAT_PAVING),
        # Driving into the armed garage parks the plough here and puts the player outside. Like
        # the plough, the spot sits at the driver's height (2.75) above the ground.
        obj("Door", pos=(18, PIVOT, 37), rot=(0, -90, 0), comps=[
            box_collider((6, 3, 5), (0, 1.5 - PIVOT, 0), trigger=True),
            {"type": "GarageController", "gameSceneManager": "/Managers/GameManager",
             "playerMovement": "/Player", "exitTransform": "/Garage/ExitPoint"}],
            children=[obj("Pad", pos=(0, -PIVOT, 0), children=zone_pad([0.4, 0.6, 0.95], (6, 5)))]),
        obj("SellZone", pos=(18, 0, 37), comps=[
            box_collider((6, 3, 5), (0, 1.5, 0), trigger=True),
            {"type": "SnowSellGarage", "snowSell": "/Managers/SnowSell",
             "targetTransform": "/Garage/Door"}]),
        obj("ExitPoint", pos=(11, 0, 33)),
        obj("UpgradeArea", pos=(27, 0, 45), tag="Upgr", comps=[
            box_collider((4, 3, 4), (0, 1.5, 0), trigger=True)], children=zone_pad(
                [0.7, 0.4, 0.95], (4, 4)) + [label("Label", "UPGRADE", (0, 2.6, 0), size=26)]),
        view("UpgradeCamera", (33, 9, 37), (25, 1, 45)) | {"active": False},
    ])


def plough():
    """The snow plough, waiting in the garage. Touching it boards it. Its root sits at the
    driver's height (2.75), where the player's pivot is held while driving; everything else
    hangs below it."""
    # The three blade models the upgrades show, each scaled to its width. Each carries the brush
    # that clears the snow it passes over; its radius is half the base blade's width, so the
    # wider models clear wider tracks.
    blades = []
    for i in range(3):
        width = BLADE_WIDTH + 0.8 * i
        blades.append(obj(
            f"Blade{i}", pos=(0, 0.55 - PIVOT, 2.2), scale=(width / BLADE_WIDTH, 1, 1),
            active=None if i == 0 else False,
            comps=[{"type": "PaintBrush", "radius": BLADE_WIDTH / 2, "color": CLEARED,
                    "layers": 1 << PAINT_LAYER_SNOW, "reach": 1.0}],
            children=[prop("Edge", "plough_blade")]))
    return obj("Plough", pos=(18, PIVOT, 37), rot=(0, -90, 0), tag="Vehicle", layer=8, comps=[
        box_collider((2.6, 2.2, 4.4), (0, 1.1 - PIVOT, 0), trigger=True),
        {"type": "Rigidbody"},
        {"type": "VehicleContoller", "paintColorCount1": "/Road/WestRoad",
         "paintColorCount2": "/Road/NorthRoad", "paintColorCount3": "/CoffeeRoute/CoffeeRoad",
         "gameSceneManager": "/Managers/GameManager",
         "playerMovement": "/Player", "particleSnow": "./SnowSpray",
         "particleSnowFront": "./FrontSpray", "snowPaint": "./Blade0", "vehicleAnimator": "./Body"},
        {"type": "CleanerController", "vehicleContoller": ".", "snowSell": "/Managers/SnowSell",
         "objectPooler": "/Managers/ObjectPooler", "Vehicle": ".",
         "mask": (1 << 0) | (1 << LAYER_NO_SNOW)},
        {"type": "CubeSpawner"},
    ], children=[
        # The truck: wheels turn and the body shakes while it drives (its clips), the beacon
        # glows over the cab.
        obj("Body", pos=(0, -PIVOT, 0), comps=[
            model("plough", outline=True, distant=BUILDING_DISTANT),
            {"type": "Animator", "parameters": [{"name": "Move"}],
             "states": [{"name": "Idle", "length": 1, "clip": "Idle"},
                        {"name": "Drive", "when": "Move", "length": 0.5, "clip": "Drive"}]}],
            children=[shape("Beacon", SPHERE, (0, 2.5, -0.95), (0.26, 0.26, 0.26), [1, 0.6, 0.1],
                            shadow=False, emission=[1, 0.5, 0, 0.8])]),
        # The load in the bed behind the cab: the heaps grow with the blend-shape weights as
        # snow comes in.
        obj("Heap", pos=(0, 0.95 - PIVOT, -0.8), comps=[
            model("snow_heap") | {"blendShapes": [0]}]),
        obj("Heap2", pos=(0, 0.95 - PIVOT, -0.6), comps=[
            model("snow_heap", shadow=False) | {"blendShapes": [0, 0, 0]}], scale=(0.65, 0.7, 0.7)),
        obj("SnowSpray", pos=(1.4, 1.2 - PIVOT, 2.0), comps=[
            {"type": "ParticleSystem", "kind": 0, "rate": 60, "area": [0.5, 0.3, 0.5]}]),
        obj("FrontSpray", pos=(0, 0.5 - PIVOT, 2.6), comps=[
            {"type": "ParticleSystem", "kind": 0, "rate": 40, "area": [2.5, 0.2, 0.3]}]),
    ] + blades)


def upgrade_panel():
    """The plough's upgrade view: speed and blade purchases and a close button."""
    def button(name, text, target, op, y, color):
        return obj(name, pos=(0, y, 0), comps=[
            {"type": "Canvas", "anchor": [0.5, 0.5, 0], "size": [360, 64, 0]},
            {"type": "UiImage", "color": color + [0.95]},
            {"type": "UiButton", "target": target, "op": op},
            {"type": "UiText", "text": text, "fontSize": 28}])

    def text(name, y, value, size=26):
        return obj(name, pos=(0, y, 0), comps=[
            {"type": "Canvas", "anchor": [0.5, 0.5, 0], "size": [360, 40, 0]},
            {"type": "UiText", "text": value, "fontSize": size}])

    # Centred, a little low: its top stays under the balance, the snow bar and its notice.
    return obj("UpgradePanel", pos=(0, 55, 0), active=False, children=[
        obj("Back", comps=[{"type": "Canvas", "anchor": [0.5, 0.5, 0], "size": [440, 470, 0]},
                           {"type": "UiImage", "color": [0.08, 0.12, 0.25, 0.85]}]),
        text("Title", -190, "PLOUGH UPGRADES", 30),
        text("SpeedLevel", -140, "Speed"),
        button("SpeedButton", "Speed", "/Managers/Upgrades", "UpgradeSpeed", -90,
               [0.2, 0.6, 0.3]),
        text("SpeedPrice", -45, ""),
        text("ScaleLevel", 5, "Scale"),
        button("ScaleButton", "Scale", "/Managers/Upgrades", "UpgradeScale", 55,
               [0.2, 0.45, 0.8]),
        text("ScalePrice", 100, ""),
        button("Close", "Drive on", "/Player", "VehicleUpgradeExit", 175, [0.6, 0.25, 0.25]),
        obj("Notice", pos=(0, 215, 0), comps=[
            {"type": "Canvas", "anchor": [0.5, 0.5, 0], "size": [360, 30, 0]},
            {"type": "UiText", "text": "", "fontSize": 22, "color": [1, 0.45, 0.4]}]),
    ])


def snow_gauge():
    """The plough's load on the overlay: a bar, and a notice when it is full."""
    return obj("SnowGauge", pos=(130, 110, 0), children=[
        obj("Back", comps=[{"type": "Canvas", "anchor": [0, 0, 0], "size": [190, 26, 0]},
                           {"type": "UiImage", "color": [0.1, 0.15, 0.3, 0.75]}]),
        obj("Bar", comps=[{"type": "Canvas", "anchor": [0, 0, 0], "size": [180, 18, 0]},
                          {"type": "UiImage", "color": [0.3, 0.85, 0.35, 1]}]),
        obj("Label", pos=(130, 0, 0), comps=[
            {"type": "Canvas", "anchor": [0, 0, 0], "size": [64, 26, 0]},
            {"type": "UiImage", "color": [0.1, 0.15, 0.3, 0.75]},
            {"type": "UiText", "text": "Snow", "fontSize": 20, "color": [0.85, 0.92, 1]}]),
        obj("Full", pos=(110, 36, 0), active=False, comps=[
            {"type": "Canvas", "anchor": [0, 0, 0], "size": [360, 40, 0]},
            {"type": "UiText", "text": "Plough full: sell the snow at the garage",
             "fontSize": 22, "color": [1, 0.5, 0.4]}]),
    ])


def guidance_overlay():
    """The current goal as one line at the top of the screen, and the arrow at the screen's edge
    that points at the goal's marker while it is off screen. The arrow's dots are laid out
    pointing right around its centre; the guidance turns them to point at the marker."""
    # Centred at the top, but never over the balance and the snow bar at the left: in a narrow
    # window it moves right and narrows, its line wrapping onto two.
    goal = obj("Goal", pos=(0, 38, 0), active=False, comps=[
        {"type": "Canvas", "anchor": [0.5, 0, 0], "size": [660, 50, 0], "clearLeft": 310},
        {"type": "UiImage", "color": [0.1, 0.15, 0.3, 0.8]},
        {"type": "UiText", "text": "", "fontSize": 28, "color": [1, 0.93, 0.75]}])
    dots = [(36, 0, 24), (18, -18, 18), (0, -36, 16), (18, 18, 18), (0, 36, 16),
            (12, 0, 16), (-12, 0, 16), (-36, 0, 16)]
    arrow = obj("GoalArrow", active=False, children=[
        obj(f"Dot{i}", pos=(x, y, 0), comps=[
            {"type": "Canvas", "anchor": [0, 0, 0], "size": [d, d, 0]},
            {"type": "UiImage", "color": MARKER + [1], "fillMethod": 1}])
        for i, (x, y, d) in enumerate(dots)])
    return [goal, arrow]


def guidance():
    """What tells a new player what happened and what to do: the goal line and its arrow, the
    "+15" over a pile that was paid into, the sparkles of a business that opens, the tray's MAX."""
    piles = ["/CoffeeShop/Pile0", "/CoffeeShop/Pile1", "/CoffeeShop/Pile2", "/SkiShop/Pile",
             "/IglooPile", "/ParkingLot/Pile"]
    return obj("Guidance", comps=[
        {"type": "TutorialGoals", "tutorial": "/Tutorial",
         "spawnManager": "/Managers/SpawnManager", "playerMovement": "/Player",
         "plough": "/Plough", "coffeeGate": "/Gates/CoffeeGate", "skiGate": "/Gates/WestGate",
         "goalPanel": "/UI/Goal", "goalText": "/UI/Goal", "arrow": "/UI/GoalArrow",
         "margin": 100, "topMargin": 130,
         # After the tutorial: what the resort still lacks, in the order the line offers it.
         "businesses": [{"zone": "/Zones/CoffeeZone", "text": "Buy the coffee shop"},
                        {"zone": "/Zones/SkiZone", "text": "Buy the ski-kit shop"},
                        {"zone": "/Zones/IglooZone", "text": "Buy the igloo"}],
         "roads": [{"gate": "/Gates/CoffeeGate", "business": "/CoffeeShop",
                    "text": "Clear the coffee road"},
                   {"gate": "/Gates/WestGate", "business": "/SkiShop",
                    "text": "Clear the ski road"},
                   {"gate": "/Gates/NorthGate", "business": "/Igloo",
                    "text": "Clear the north road"},
                   {"gate": "/Gates/ParkingGate", "business": "/ParkingLot/Sign",
                    "text": "Clear the parking road"}],
         "upgrades": "/Managers/Upgrades", "upgradeArea": "/Garage/UpgradeArea",
         "upgradeText": "Upgrade the plough", "carQueue": "/Parking1",
         "parkingDesk": "/ParkingLot/Desk", "carsText": "Park the waiting cars",
         "doneText": "The resort is complete!"},
        {"type": "MoneyPopups", "piles": piles, "popupPrefab": "@MoneyPopup",
         "wallet": "/Managers/MoneyManager", "player": "/Player"},
        {"type": "OpeningBurst", "businesses": ["/CoffeeShop", "/SkiShop", "/Igloo"],
         "burst": "./Burst"},
        {"type": "TrayFullBadge", "coffeStack": "/CoffeeShop/Machine",
         "badge": "/Player/Skin/Tray/Max"},
        {"type": "FirstMoveHint", "cue": "/UI/Hand", "hint": "/UI/FirstHint",
         "player": "/Player"},
    ], children=[
        obj("Burst", comps=[{"type": "ParticleSystem", "kind": 2, "rate": 500,
                             "color": GOLD + [1], "area": [8, 2, 8]}]),
    ])


def triggers_off_the_ray(objects):
    """Objects whose colliders are all triggers go on layer 2, which the plough's downward ray
    does not see, unless they were given a layer of their own."""
    def walk(o):
        colliders = [c for c in o.get("components", []) if c["type"].endswith("Collider")]
        if colliders and all(c.get("isTrigger") for c in colliders) and "layer" not in o:
            o["layer"] = 2
        for c in o.get("children", []):
            walk(c)
    for o in objects:
        walk(o)


def slot(name, pos, comps, size=(2.2, 3, 2.2)):
    """A queue slot: a trigger where one customer waits; occupied means it has a child."""
    return obj(name, pos=pos, comps=[box_collider(size, (0, size[1] / 2, 0), trigger=True)] + comps,
               children=[])


def ski_business():
    """The ski-kit shop's queue, the cable car's queue, boarding point and station switch. The
    queues stand outside the shop object so that customers sent before the shop is bought still
    have somewhere to wait."""
    shop = "/SkiShop"
    queue = [
        slot("Ski3", (-20, 0, -12), [{"type": "NpcSki", "target": "/SkiQueue/Ski2",
                                      "target13": "/SkiQueue/Ski13", "snowStack": f"{shop}/Stack",
                                      "moneyStack": f"{shop}/Pile"}]),
        slot("Ski2", (-23, 0, -10), [{"type": "NpcSki", "target": "/SkiQueue/Ski1",
                                      "target13": "/SkiQueue/Ski13", "snowStack": f"{shop}/Stack",
                                      "moneyStack": f"{shop}/Pile"}]),
        slot("Ski1", (-26, 0, -8), [{"type": "NpcSki", "target13": "/SkiQueue/Ski13",
                                     "snowStack": f"{shop}/Stack", "moneyStack": f"{shop}/Pile"}]),
        slot("Ski13", (-30, 0, 30), [{"type": "NpcSki", "target": "/SkiQueue/Ski12"}]),
        slot("Ski12", (-28, 0, 35), [{"type": "NpcSki", "target": "/SkiQueue/Ski11"}]),
        slot("Ski11", (-26, 0, 39), [{"type": "NpcSki", "target": "/CableCar/Boarding"}]),
    ]
    return obj("SkiQueue", children=queue)


def cable_car():
    return obj("CableCar", children=[
        chalet("BaseStation", (-22, 0, 48), (8, 4, 5), roof=ROOF_BLUE, look="cable_base",
               distant=BUILDING_DISTANT),
        prop("TopStation", "cable_top", (-8, 28.5, 70), rot=(0, 180, 0),
             distant=BUILDING_DISTANT),
        # Halfway up, where the cable is 17 m above the ground.
        prop("Pylon", "cable_pylon", (-15, 0, 59), rot=(0, 30, 0), distant=BUILDING_DISTANT),
        shape("Cable", CYLINDER, (-15, 17, 59), (0.12, 16.5, 0.12), [0.2, 0.2, 0.22],
              rot=(37, 30, 0), shadow=False),
        obj("Boarding", pos=(-23, 0, 43.5), comps=[
            box_collider((2.4, 3, 1.6), (0, 1.5, 0), trigger=True),
            {"type": "NpcTeleferik", "teleferikPrefab": "@Cabin",
             "teleferikTransform": "/CableCar/CabinStart", "teleferikFinish": "/CableCar/CabinEnd",
             "teleferikTime": 8}]),
        obj("CabinStart", pos=(-22, 3, 46.5)),
        obj("CabinEnd", pos=(-8, 31, 70)),
        obj("Switch", pos=(-16, 0, 43), comps=[
            box_collider((3, 3, 3), (0, 1.5, 0), trigger=True),
            {"type": "TeleferikStart", "sellBarUI": "./Bar", "sellBar": "./Bar",
             "telLight": "/CableCar/Lamp", "telLightObject": "/CableCar/Lamp",
             "pauseColor": [220, 60, 50, 255],
             "moveColor": [60, 220, 90, 255]}],
            children=zone_pad([0.4, 0.9, 0.5], (3, 3)) + [
                bar("Bar", (0, 2.6, 0), box=(90, 90), radial=True, active=False),
                label("Label", "CABLE CAR", (0, 3.6, 0), size=24)]),
        # The station lamp: its material and its own light take the station's colour. (The
        # scene is lit by the first light, the sun, which stays first in the file.)
        obj("Lamp", pos=(-18.5, 4.8, 45.5), scale=(0.6, 0.6, 0.6), comps=[
            mesh(SPHERE, [0.9, 0.3, 0.3], emission=[0.9, 0.2, 0.2, 0.8]),
            {"type": "Light", "color": [0.86, 0.24, 0.2], "intensity": 0.8}]),
    ])


def parking_lot():
    """The parking lot: three places the plough clears, a desk where the player sends queued
    cars to cleared places, and the pile the cars pay into."""
    places = []
    for i in range(3):
        places.append(obj(f"Place{i + 1}", pos=(-4 + 4 * i, 0, 4), comps=[
            box_collider((3, 3, 5), (0, 1.5, 0), trigger=True),
            {"type": "ParkingTrig", "finishTarget": "/Road/ExitPoint",
             "ParkRedMaterial": [0.85, 0.25, 0.2], "ParkGreenMaterial": [0.3, 0.8, 0.35]}],
            children=[shape("Marking", BOX, (0, 0.08, 0), (3, 0.02, 5), [0.85, 0.25, 0.2],
                            shadow=False)]))
    return obj("ParkingLot", pos=(30, 0, 26), children=[
        walkable("Lot", (0, 0.02, 0), (18, 0.1, 14), ROAD, pattern=PAT_PARKING),
        label("Sign", "PARKING", (0, 4, -7), size=34, color=(0.7, 0.85, 1)),
        obj("Desk", pos=(6, 0, -5), comps=[
            box_collider((3, 3, 3), (0, 1.5, 0), trigger=True),
            {"type": "ParkingStack", "target": "/Parking1",
             "targetPosition": ["/ParkingLot/Place1", "/ParkingLot/Place2",
                                "/ParkingLot/Place3"],
             "sellBarUI": "./Bar", "sellBar": "./Bar", "moneyStack": "/ParkingLot/Pile"}],
            children=zone_pad(ZONE, (3, 3)) + [
                prop("Booth", "parking_desk", (1.8, 0, 0), rot=(0, -90, 0),
                     distant=PROP_DISTANT),
                bar("Bar", (0, 3, 0), box=(90, 90), radial=True, active=False)]),
        money_pile("Pile", (6, 0, -1.5)),
    ] + places)


def parking_queue():
    """Where cars wait for the desk: Parking3 is the queue's entry, Parking1 its head."""
    spots = [("Parking3", (22, 0, 20.5), "/Parking2"), ("Parking2", (26, 0, 20.5), "/Parking1"),
             ("Parking1", (30, 0, 20.5), None)]
    out = []
    for name, pos, nxt in spots:
        c = {"type": "NpcParking"}
        if nxt:
            c["target"] = nxt
        out.append(slot(name, pos, [c], size=(3, 3, 3)))
    return out


def scenery():
    """Things that make the valley a place: lamps and fences along the road in, benches and a
    signpost by the plaza, snowmen, rocks. Only looks: no colliders, so nobody's way changes."""
    things = []
    for i, z in enumerate(range(-60, -27, 10)):
        for side in (-1, 1):
            things.append(prop(f"Lamp{i}{'W' if side < 0 else 'E'}", "lamp_post",
                               (5.2 * side, 0, z + (5 if side > 0 else 0)), far=PROP_FAR))
    for side in (-1, 1):
        for i in range(12):
            things.append(prop(f"Fence{'W' if side < 0 else 'E'}{i}", "fence",
                               (7.5 * side, 0, -63.75 + 2.5 * i), rot=(0, 90, 0), far=PROP_FAR,
                               distant=PROP_DISTANT))
    for name, pos, rot in [("LampPlazaW", (-16.5, 0, 6.5), 0), ("LampPlazaE", (16.5, 0, 6.5), 0),
                           ("LampPlazaSW", (-16.5, 0, -26.5), 0),
                           ("LampPlazaSE", (16.5, 0, -26.5), 0)]:
        things.append(prop(name, "lamp_post", pos, rot=(0, rot, 0), far=PROP_FAR))
    things += [
        prop("BenchW", "bench", (-10, 0, -27.5)),
        prop("BenchE", "bench", (10, 0, -27.5)),
        prop("Signpost", "signpost", (5.5, 0, -27), rot=(0, 200, 0)),
        prop("Snowman", "snowman", (-9, 0, -33), rot=(0, 160, 0), far=PROP_FAR,
             distant=PROP_DISTANT),
        prop("SnowmanIgloo", "snowman", (-50, 0, 13), rot=(0, 200, 0), far=PROP_FAR,
             distant=PROP_DISTANT),
        prop("SnowmanGarage", "snowman", (29, 0, 38), rot=(0, 210, 0), far=PROP_FAR,
             distant=PROP_DISTANT),
        prop("RockSW", "rock_a", (-40, 0, -42), rot=(0, 30, 0), distant=PROP_DISTANT),
        prop("RockSE", "rock_b", (38, 0, -46), rot=(0, 110, 0), distant=PROP_DISTANT),
        prop("RockE", "rock_a", (45, 0, 8), rot=(0, 200, 0), distant=PROP_DISTANT),
        prop("RockW", "rock_b", (-47, 0, -6), rot=(0, 300, 0), distant=PROP_DISTANT),
        prop("RockN", "rock_a", (8, 0, 52), rot=(0, 80, 0), distant=PROP_DISTANT),
    ]
    return obj("Scenery", children=things)


def mountains():
    """The ring of mountains round the valley, far out in the haze (the cable car's own
    mountains stand nearer, north of the garage): one model, brought in to about 170-220 m so
    that the fog fades it and the camera's far plane keeps all of it."""
    return obj("MountainRing", pos=(0, -2, 10), scale=(0.65, 0.65, 0.65),
               comps=[model("mountains", shadow=False)])


def build():
    scene = {"assets": [], "templates": templates() + templates_snow(), "objects": []}
    scene["navigation"] = {"agentRadius": 0.4, "cellSize": 0.3, "cellHeight": 0.1,
                           "tileSize": 48}
    scene["assets"].append(obj("SaveSystem", comps=[{
        "type": "SaveSystem", "Money": 60,
        "shops": [
            {"Name": "Ski-kit shop", "ID": 1001, "defaultPrice": 150, "price": 150},
            {"Name": "Coffee shop", "ID": 1002, "defaultPrice": 50, "price": 50},
            {"Name": "Igloo", "ID": 1003, "defaultPrice": 250, "price": 250},
        ],
        "tables": [
            {"Name": "Coffee table 1", "ID": 2001, "defaultPrice": 0, "price": 0},
            {"Name": "Coffee table 2", "ID": 2002, "defaultPrice": 0, "price": 0},
            {"Name": "Coffee table 3", "ID": 2003, "defaultPrice": 0, "price": 0},
        ]}]))

    o = scene["objects"]
    # The sun, the sky's light from above and the snow's from below, the sky behind the valley
    # and the haze that fades the far side into it.
    # From the south-east, so that shadows fall to the side where the camera sees them.
    o.append(obj("Sun", rot=(50, -60, 0), comps=[{
        "type": "Light", "color": [1, 0.97, 0.9], "ambient": [0.5, 0.56, 0.68],
        "groundColor": [0.62, 0.62, 0.64], "contactShade": 0.3, "shadowDistance": 70,
        "sky": True, "skyColor": [0.38, 0.58, 0.88], "horizonColor": [0.82, 0.88, 0.95],
        "fogStart": 60, "fogEnd": 270}]))
    o.append(mountains())
    o.append(obj("Snowfall", pos=(0, 25, 0), comps=[
        {"type": "ParticleSystem", "kind": 1, "playOnAwake": True, "rate": 120,
         "area": [120, 2, 120]}]))

    # Ground and roads.
    # The valley's snow is painted by the blades but never loaded: on layer 7 the plough fills
    # only on the snowed-in roads, so a load is the snow of a stretch of road, not of the drive
    # out of the garage.
    ground = [snow_surface(walkable("Valley", (0, 0, 0), (180, 1, 200), SNOW, layer=LAYER_NO_SNOW,
                                    pattern=PAT_SNOW), 4)]
    ground.append(walkable("Plaza", (0, 0.02, -10), (30, 0.1, 30), PLAZA, tag="NpcRoad",
                           layer=LAYER_NO_SNOW, pattern=PAT_PAVING))
    o.append(obj("Ground", children=ground))

    road = [
        walkable("MainRoad", (0, 0.03, -45), (7, 0.1, 40), ROAD, tag="NpcRoad", layer=LAYER_NO_SNOW,
                 pattern=PAT_ROAD),
        walkable("EastRoad", (19, 0.03, -8), (12, 0.1, 6), ROAD, tag="NpcRoad", layer=LAYER_NO_SNOW,
                 pattern=PAT_ROAD),
        snow_surface(walkable("WestRoad", (-20, 0.03, -8), (14, 0.1, 6), SNOW, tag="NpcRoad",
                              pattern=PAT_SNOW), 8, counted=True),
        snow_surface(walkable("NorthRoad", (0, 0.03, 20), (7, 0.1, 30), SNOW, tag="NpcRoad",
                              pattern=PAT_SNOW), 8, counted=True),
        obj("SpawnPoint", pos=(0, 0, -62)),
        obj("ExitPoint", pos=(6, 0, -64)),
        obj("Exit", pos=(6, 0, -64), tag="NpcFinish",
            comps=[box_collider((4, 3, 4), (0, 1.5, 0), trigger=True)]),
        shape("Sign", BOX, (-5, 2, -55), (4, 1.4, 0.2), WOOD),
        label("SignText", "FROSTPEAK", (-5, 3.6, -55), size=30, color=(1, 0.95, 0.8)),
    ]
    o.append(obj("Road", children=road))

    # Scenery: trees along the valley sides and a ring of mountains.
    trees = []
    k = 0
    for z in range(-70, 80, 9):
        for x in (-62, -52, 50, 60):
            jitter = ((k * 37) % 7) - 3
            trees.append(pine(f"Pine{k}", x + jitter, z + ((k * 13) % 5), 5 + (k % 3)))
            k += 1
    for (x, z) in [(-14, -30), (14, -32), (-16, 14), (16, 12), (-12, 36), (6, 45)]:
        trees.append(pine(f"Pine{k}", x, z, 5))
        k += 1
    o.append(obj("Forest", children=trees))
    o.append(scenery())
    peaks = [
        shape("Peak", CONE, (0, 0, 78), (60, 34, 40), ROCK),
        shape("PeakSnow", CONE, (0, 20, 78), (26, 14, 18), SNOW),
        shape("PeakW", CONE, (-45, 0, 85), (45, 24, 35), ROCK),
        shape("PeakWSnow", CONE, (-45, 14, 85), (20, 10, 16), SNOW),
        shape("PeakE", CONE, (48, 0, 82), (50, 28, 35), ROCK),
        shape("PeakESnow", CONE, (48, 17, 82), (22, 11, 16), SNOW),
    ]
    o.append(obj("Mountains", children=peaks))

    o.append(cable_car())
    o.append(ski_business())
    o.append(garage())
    o.append(plough())

    # Businesses.
    o.append(coffee_shop())
    o.append(coffee_road(scene))
    o.append(obj("SkiShop", pos=(-30, 0, 0), active=False, children=[
        chalet("Building", (0, 0, 6), (12, 4.5, 6), roof=ROOF_BLUE, look="ski_shop"),
        label("Sign", "SKI KITS", (0, 7.8, 3), size=36, color=(0.8, 0.9, 1)),
        # The yard reaches well past the shop's queue (slots "Ski1" to "Ski3"), so that the
        # player serving the queue never works along the yard's edge.
        walkable("Yard", (1.5, 0.02, -7), (23, 0.1, 16), PLAZA, pattern=PAT_PAVING),
        obj("Stack", pos=(-3, 0, 1), comps=[
            box_collider((3.5, 3, 3), (0, 1.5, 0), trigger=True),
            {"type": "SnowStack", "snowListPrefabs": ["@SkiKit"],
             "snowHandTransform": "/Player/Skin/KitPoint", "sellBarUI": "./Bar",
             "sellBar": "./Bar"}], children=zone_pad(ZONE, (3.5, 3)) + [
            bar("Bar", (0, 3.2, 0), box=(110, 110), radial=True, color=(0.5, 0.8, 1),
                active=False)]),
        # The pile beside the queue, clear of the slots' zones.
        money_pile("Pile", (2, 0, -12)),
    ]))
    o.append(obj("Igloo", pos=(-42, 0, 22), active=False, children=[
        prop("Dome", "igloo", rot=(0, 180, 0)),
        label("Sign", "IGLOO", (0, 7, 0), size=32, color=(0.8, 0.9, 1)),
    ]))
    # Where igloo guests arrive and pay; their pile beside it.
    o.append(obj("IglooStop", pos=(-42, 0, 15.5), comps=[
        box_collider((3, 3, 3), (0, 1.5, 0), trigger=True),
        {"type": "NpcIglo", "moneyStack": "/IglooPile"}]))
    o.append(money_pile("IglooPile", (-37, 0, 15)))
    o.append(parking_lot())
    o.extend(parking_queue())

    # Purchase zones.
    o.append(obj("Zones", children=[
        purchase_zone("CoffeeZone", 1002, (17, 0, -1), "/CoffeeShop", "50"),
        purchase_zone("SkiZone", 1001, (-17, 0, -1), "/SkiShop", "150"),
        purchase_zone("IglooZone", 1003, (-18, 0, 18), "/Igloo", "250"),
    ]))

    # Road gates on the snowed-in roads: driving the plough through one removes it and sends
    # that business's first customers (or cars). They stand again at every start. Each gate's
    # navigation obstacle keeps walking customers off its road; the gate opener hides the whole
    # gate, obstacle and all, which frees the road.
    gates = []
    for name, x, z, gid, flag in [("CoffeeGate", 14, -15, 0, "coffe"),
                                  ("WestGate", -13, -8, 1, "snow"),
                                  ("NorthGate", -6, 14, 2, "igloo"),
                                  ("ParkingGate", 22, 17, 3, "parking")]:
        flags = {"coffe": False, "snow": False, "igloo": False, "parking": False}
        flags[flag] = True
        gates.append(obj(name, pos=(x, 0, z), tag="NpcGate", comps=[
            box_collider((7, 3, 3), (0, 1.5, 0), trigger=True),
            {"type": "NavMeshObstacle", "size": [7, 3, 3], "center": [0, 1.5, 0]},
            {"type": "RoadActiveFalse", "gate": True, "gateID": gid} | flags], children=[
            prop("Barrier", "road_gate", rot=(0, 180, 0), far=PROP_FAR, distant=PROP_DISTANT),
        ]))
    o.append(obj("Gates", children=gates))

    # The player.
    tray_slots = [obj(f"Slot{i}", pos=(0, 0.05 + 0.45 * i, 0)) for i in range(3)]
    # The player is on a layer of its own, which the plough's downward ray does not see.
    o.append(obj("Player", tag="Player", pos=(0, 2.75, -22), layer=LAYER_PLAYER, comps=[
        {"type": "CharacterMover", "radius": 0.5, "height": 2.0, "center": [0, -1.75, 0]},
        {"type": "PlayerMovement", "joystick": "/UI/Joystick", "Speed": 10, "RotationSpeed": 240,
         "_animator": "./Skin", "playerRig": "./Skin", "playerSkin": "./Skin",
         "handTransform": "./Skin/Tray", "trayPrefab": "./Skin/Tray", "MoneyPrefab": "@Coin",
         "moneyTransform": "./CoinPoint", "moneyTransforma": "./MoneyPoint",
         "npcSnowFinishTarget": "/Road/ExitPoint", "npcCoffeFinishTarget": "/Road/ExitPoint",
         "movePanel": "/UI/Joystick", "_animatorVehicle": "/Plough/Body",
         "vehicleUpgradeCamera": "/Garage/UpgradeCamera",
         "vehicleUpgradePanel": "/UI/UpgradePanel"},
    ], children=[
        obj("Skin", pos=(0, -2.75, 0), scale=(1.2, 1.2, 1.2), comps=[
            {"type": "Animator",
             "parameters": [{"name": n} for n in
                            ["Move", "StackIdle", "StackWalk", "StackIdle2", "StackWalk2"]],
             # Carrying comes first: the plain walk's "Move" keeps its last value while the
             # player carries. Ski kits are carried the same way as the tray.
             "states": [{"name": "Idle", "length": IDLE_CLIP, "clip": "Idle"},
                        {"name": "StackWalk", "when": "StackWalk", "length": WALK_CLIP,
                         "clip": "CarryWalk"},
                        {"name": "StackIdle", "when": "StackIdle", "length": IDLE_CLIP,
                         "clip": "CarryIdle"},
                        {"name": "StackWalk2", "when": "StackWalk2", "length": WALK_CLIP,
                         "clip": "CarryWalk"},
                        {"name": "StackIdle2", "when": "StackIdle2", "length": IDLE_CLIP,
                         "clip": "CarryIdle"},
                        {"name": "Walk", "when": "Move", "length": WALK_CLIP, "clip": "Walk"}],
             "events": [{"state": "Walk", "time": 0.0, "op": "LeftFootprint"},
                        {"state": "Walk", "time": 0.5, "op": "RightFootprint"},
                        {"state": "StackWalk", "time": 0.0, "op": "LeftFootprint"},
                        {"state": "StackWalk", "time": 0.5, "op": "RightFootprint"},
                        {"state": "StackWalk2", "time": 0.0, "op": "LeftFootprint"},
                        {"state": "StackWalk2", "time": 0.5, "op": "RightFootprint"}]},
            {"type": "Footprint", "player": "/Player", "leftFootprintTransform": "./LeftFoot",
             "rightFootprintTransform": "./RightFoot", "leftFootprintPrefab": "@Footprint",
             "rightFootprintPrefab": "@Footprint"},
        ], children=[
            prop("Look", "person_player", far=PERSON_FAR, outline=True,
                 distant=PERSON_DISTANT, distant_outline=True),
            # Under the boots.
            obj("LeftFoot", pos=(-0.125, 0, 0)),
            obj("RightFoot", pos=(0.125, 0, 0)),
            obj("KitPoint", pos=(0, 1.2, 0.7)),
            obj("Tray", pos=(0, 1.25, 0.75), active=False,
                children=[prop("Board", "tray", (0, -0.045, 0))] + tray_slots + [
                    label("Max", "MAX", (0, 1.9, 0), size=30, color=(1, 0.45, 0.3), box=(90, 40),
                          active=False)]),
        ]),
        obj("CoinPoint", pos=(0, -0.8, 0.3)),
        obj("MoneyPoint", pos=(0, -1.2, 0)),
    ]))

    # Camera rig.
    o.append(obj("MainCamera", tag="MainCamera", pos=(0, 17.75, -36), rot=(46, 0, 0), comps=[
        {"type": "Camera", "fieldOfView": 55, "nearClip": 0.3, "farClip": 400},
        # Low enough that the top of the screen shows the far side of the valley, the mountains
        # and a band of sky; the player stands a little below the middle.
        {"type": "PlayerFollow", "PlayerTransform": "/Player", "cameraOffset": [0, 9.5, -19],
         "cameraAngle": [22, 0, 0], "SmoothFactor": 0.5, "vehicleOffset": [0, 11.5, -22],
         "vehicleAngle": [25, 0, 0]},
    ]))

    # Managers.
    o.append(obj("Managers", children=[
        obj("GameManager", comps=[{"type": "GameManager", "SaveSystem": "$SaveSystem"},
                                  {"type": "varnek"},
                                  {"type": "GameSceneManager", "Player": "/Player"}]),
        obj("MoneyManager", comps=[{"type": "MoneyManager", "moneyText": "/UI/Balance/Amount",
                                    "moneyUiPrefabs": "@CoinIcon", "moneyPrefabs": "@MoneyPiece",
                                    "moneyCanvas": "/UI", "playerTransform": "/Player",
                                    "moneyTransform": "/UI/Balance", "easeType": EASE_OUT_QUAD}]),
        obj("SpawnManager", comps=[{
            "type": "SpawnManager", "NpcPrefabs": "@Customer", "NpcCarPrefabs": "@Car",
            "spawnPoint": "/Road/SpawnPoint", "igloo1Time": 10, "parkingTime": 10,
            "skiTimeControl": 0, "snowObject": "/Managers/SkiSeason",
            "parkingObject": "/Parking3",
            "coffeTransform": ["/CoffeeShop/Table0/Top/Seat", "/CoffeeShop/Table1/Top/Seat",
                               "/CoffeeShop/Table2/Top/Seat"],
            "skiTransform": ["/SkiQueue/Ski1", "/SkiQueue/Ski2", "/SkiQueue/Ski3"],
            "Iglo1Transform": ["/IglooStop"],
            "parkingTransform": ["/Parking1", "/Parking2", "/Parking3"]}]),
        obj("SkiSeason"),
        obj("ObjectPooler", comps=[{"type": "ObjectPooler"}]),
        obj("CameraMan", comps=[{"type": "CameraMan", "mainCamera": ["/MainCamera"]}]),
        obj("NavMeshController", comps=[{"type": "NavMeshController",
                                         "circlePrefab": "@ClearedCircle",
                                         "squarePrefab": "@ClearedSquare", "maxCount": 40,
                                         "posY": 0.06}]),
        obj("SnowSell", comps=[{"type": "SnowSell", "moneyManager": "/Managers/MoneyManager",
                                "blendShape1": "/Plough/Heap", "blendShape2": "/Plough/Heap2",
                                "snowText2": "/UI/SnowGauge/Full",
                                "snowCanvas": "/UI/SnowGauge/Bar", "playerTransform": "/Player",
                                "snowTransform": "/UI/SnowGauge", "easeType": EASE_OUT_QUAD,
                                "vehicleFront": "/Plough/FrontSpray",
                                "vehicleBack": "/Plough/SnowSpray",
                                "colorOrange": [1.0, 0.6, 0.1]}]),
        obj("Upgrades", comps=[{"type": "UpgradeManager",
                                "navMeshController": "/Managers/NavMeshController",
                                "cleanerController": "/Plough",
                                "speedText": "/UI/UpgradePanel/SpeedLevel",
                                "scaleText": "/UI/UpgradePanel/ScaleLevel",
                                "speedMoneyText": "/UI/UpgradePanel/SpeedPrice",
                                "scaleMoneyText": "/UI/UpgradePanel/ScalePrice",
                                "speedMoney": [100, 200, 300], "scaleMoney": [150, 300],
                                "speedMoneyButton": "/UI/UpgradePanel/SpeedButton",
                                "scaleMoneyButton": "/UI/UpgradePanel/ScaleButton",
                                "upgradeScaleObjects": ["/Plough/Blade0", "/Plough/Blade1",
                                                        "/Plough/Blade2"],
                                "upgradeScalePrefabs": ["@ClearedCircle", "@ClearedCircle2",
                                                        "@ClearedCircle3"]}]),
    ]))

    o.append(tutorial())
    o.append(guidance())
    triggers_off_the_ray(o)

    # Screen overlay.
    o.append(obj("UI", comps=[{"type": "Canvas", "worldSpace": False, "anchor": [0, 0, 0],
                               "size": [0, 0, 0]}], children=[
        # Overlay elements sit at their transform's position in pixels from the top-left.
        obj("Balance", pos=(130, 50, 0), comps=[
            {"type": "Canvas", "anchor": [0, 0, 0], "size": [190, 54, 0]},
            {"type": "UiImage", "color": [0.1, 0.15, 0.3, 0.75]}], children=[
            # A coin: a darker rim round a gold face, a raised edge and a glint.
            obj("Icon", pos=(-62, 0, 0), comps=[
                {"type": "Canvas", "anchor": [0, 0, 0], "size": [36, 36, 0]},
                {"type": "UiImage", "color": [0.78, 0.5, 0.08, 1], "fillMethod": 1}], children=[
                obj("Face", comps=[
                    {"type": "Canvas", "anchor": [0, 0, 0], "size": [28, 28, 0]},
                    {"type": "UiImage", "color": GOLD + [1], "fillMethod": 1}]),
                obj("Edge", comps=[
                    {"type": "Canvas", "anchor": [0, 0, 0], "size": [18, 18, 0]},
                    {"type": "UiImage", "color": [0.9, 0.66, 0.12, 1], "fillMethod": 1}]),
                obj("Mark", comps=[
                    {"type": "Canvas", "anchor": [0, 0, 0], "size": [14, 14, 0]},
                    {"type": "UiImage", "color": GOLD + [1], "fillMethod": 1}]),
                obj("Glint", pos=(-7, -7, 0), comps=[
                    {"type": "Canvas", "anchor": [0, 0, 0], "size": [7, 7, 0]},
                    {"type": "UiImage", "color": [1, 1, 0.85, 0.9], "fillMethod": 1}]),
            ]),
            obj("Amount", pos=(16, 0, 0), comps=[
                {"type": "Canvas", "anchor": [0, 0, 0], "size": [120, 50, 0]},
                {"type": "UiText", "text": "0", "fontSize": 34, "color": [1, 1, 1]}]),
        ]),
        obj("Joystick", comps=[{"type": "VirtualJoystick", "deadZone": 0.1}]),
        snow_gauge(),
        upgrade_panel(),
        # The tutorial shows Hand when the first hint is due; the guidance then keeps FirstHint
        # beside the player until they first move.
        obj("Hand", active=False),
        obj("FirstHint", active=False, comps=[
            {"type": "Canvas", "anchor": [0, 0, 0], "size": [390, 56, 0]},
            {"type": "UiImage", "color": [0.1, 0.15, 0.3, 0.7]},
            {"type": "UiText", "text": "Press and drag to walk", "fontSize": 28}]),
    ] + guidance_overlay()))
    return scene


def busy(scene):
    """The resort made busier for the rendering benchmark: about 1,000 primitives, 30 customers
    walking across the plaza, 20 extra labels, and the snowfall."""
    o = scene["objects"]
    extra = []
    k = 0
    for row in range(11):
        for col in range(20):
            x, z = -57 + col * 6, -52 + row * 4.2
            extra.append(pine(f"Grove{k}", x, z, 4 + (k % 3)))
            k += 1
    for i in range(20):
        extra.append(label(f"Flag{i}", f"Lift {i + 1}", (-45 + 9 * (i % 10), 4, 30 + 12 * (i // 10)),
                           size=22))
    walkers = []
    for i in range(30):
        start = (-12 + (i % 10) * 2.6, 0, -30 + (i // 10) * 3)
        goal = f"/Bench/Goal{i % 3}"
        walkers.append({"instance": "Customer", "name": f"Walker{i}", "position": list(start),
                        "set": {"NpcNavMesh.target": goal}})
    goals = [obj("Goal0", pos=(0, 0, 20)), obj("Goal1", pos=(20, 0, -10)),
             obj("Goal2", pos=(-20, 0, -8))]
    o.append(obj("Bench", children=goals + extra))
    # A high camera that sees the whole valley, so that everything is drawn.
    for item in o:
        if item["name"] == "MainCamera":
            for c in item["components"]:
                if c["type"] == "PlayerFollow":
                    c["cameraOffset"], c["cameraAngle"] = [0, 55, -45], [50, 0, 0]
    o.extend(walkers)
    return scene


def write(scene, path):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")
    print(f"wrote {path}")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    write(build(), os.path.join(root, "assets", "scenes", "resort.json"))
    write(busy(build()), os.path.join(root, "bench", "scenes", "busy_resort.json"))


if __name__ == "__main__":
    sys.exit(main())
