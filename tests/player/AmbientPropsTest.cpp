// Footprints on roads, doors that open for the player, particle props.
#include <gtest/gtest.h>

#include "PlayerFixture.h"
#include "platform/Log.h"
#include "player/DoorOpenClose.h"
#include "player/Footprint.h"
#include "player/ParticleStart.h"

namespace fp::test {
namespace {

// A walker whose walking cycle (1 s while "Walk" is on) steps left at 0.25 and right at 0.75.
const char* kFootprintJson = R"({
  "templates": [
    { "name": "LeftPrint", "components": [ { "type": "MeshRenderer" } ] },
    { "name": "RightPrint", "components": [ { "type": "MeshRenderer" } ] }
  ],
  "objects": [
    { "name": "Walker", "position": [4, 0, 2], "rotation": [0, 30, 0],
      "components": [
        { "type": "Animator", "states": [ { "name": "Idle" },
            { "name": "Walk", "when": "Walk", "length": 1 } ],
          "events": [ { "state": "Walk", "time": 0.25, "op": "LeftFootprint" },
                      { "state": "Walk", "time": 0.75, "op": "RightFootprint" } ] },
        { "type": "Footprint", "player": ".", "leftFootprintTransform": "./LeftFoot",
          "rightFootprintTransform": "./RightFoot", "leftFootprintPrefab": "@LeftPrint",
          "rightFootprintPrefab": "@RightPrint" } ],
      "children": [ { "name": "LeftFoot", "position": [-0.2, 0, 0] },
                    { "name": "RightFoot", "position": [0.2, 0, 0] } ] }
  ]
})";

// A loaded walker after one frame, so its components have started before a test calls them. The
// constructor returns early when the load fails and then leaves `prints` null.
struct FootScene : Harness {
  FootScene() {
    if (!Load(kFootprintJson)) return;
    scene.Frame(kFrame);
    prints = scene.Find("/Walker")->GetComponent<Footprint>();
  }
  // Counts by substring among the root objects only: "Print" takes in both feet, "LeftPrint" just
  // one. The walker's own LeftFoot and RightFoot are children, so they can't be mistaken for
  // prints.
  int Count(const char* name) {
    int n = 0;
    for (Transform* r : scene.roots())
      if (r->gameObject().name().find(name) != std::string::npos) ++n;
    return n;
  }
  // Gives the first match in root order, or null when there is none, so callers check the result
  // before using it.
  GameObject* First(const char* name) {
    for (Transform* r : scene.roots())
      if (r->gameObject().name().find(name) != std::string::npos) return &r->gameObject();
    return nullptr;
  }
  Footprint* prints = nullptr;
};

// Nothing here sets footprintControl, so both calls run in its starting, off-road state. The frame
// afterwards lets anything they might have queued turn up before the count.
TEST(FootprintTest, StepsOffTheRoadLeaveNothingAndLogNothing) {
  FootScene f;
  LogCapture log;
  f.prints->LeftFootprint();
  f.prints->RightFootprint();
  f.scene.Frame(kFrame);
  EXPECT_EQ(f.Count("Print"), 0);
  EXPECT_FALSE(log.Contains("Ayak Spawn Oldu"));
}

TEST(FootprintTest, PrintsLieUnderTheFootTurnedWithTheHeading) {
  FootScene f;
  // The flag stands in for being on a road; setting it directly spares the scene a road to walk
  // onto.
  f.prints->footprintControl = true;
  LogCapture log;
  f.prints->LeftFootprint();
  EXPECT_EQ(log.Count("Ayak Spawn Oldu"), 1u);
  f.prints->RightFootprint();
  EXPECT_EQ(log.Count("Ayak Spawn Oldu"), 1u);  // the right foot logs nothing

  // No frame runs between the calls and this lookup, so a print has to be among the scene's roots
  // as soon as its call returns.
  GameObject* left = f.First("LeftPrint");
  GameObject* right = f.First("RightPrint");
  ASSERT_TRUE(left && right);
  Transform& walker = f.scene.Find("/Walker")->transform();
  // The feet sit 0.2 to either side in the walker's own space. TransformPoint carries that through
  // its position (4, 0, 2) and its 30 degree turn, so a print placed without the heading would
  // miss.
  EXPECT_LT(Distance(left->transform().position(), walker.TransformPoint({-0.2f, 0, 0})), 1e-4f);
  EXPECT_LT(Distance(right->transform().position(), walker.TransformPoint({0.2f, 0, 0})), 1e-4f);
  // The walker's heading of 30 degrees comes back as the third Euler angle, behind a fixed 90, 90.
  EXPECT_LT(Angle(left->transform().rotation(), Quat::Euler({90, 90, 30})), 1e-2f);
}

TEST(FootprintTest, EachPrintDisappearsFiveSecondsAfterItWasMade) {
  FootScene f;
  f.prints->footprintControl = true;
  f.prints->LeftFootprint();
  Steps(f.scene, 60);  // 1 s later a second print
  f.prints->RightFootprint();
  // At 60 frames a second the left print is now 60 + 238 = 298 frames old, two short of the 300
  // that make five seconds, so both must still lie there.
  Steps(f.scene, 60 * 4 - 2);
  EXPECT_EQ(f.Count("Print"), 2);
  // Four more frames bring the left print to 302, just past its time, while the right one is only
  // 242 old. Each print therefore runs on its own clock.
  Steps(f.scene, 4);
  EXPECT_EQ(f.Count("LeftPrint"), 0);
  EXPECT_EQ(f.Count("RightPrint"), 1);
  Steps(f.scene, 60);
  EXPECT_EQ(f.Count("Print"), 0);
}

TEST(FootprintTest, WalkingCycleLeavesPrintsOnlyWhileOnTheRoad) {
  FootScene f;
  auto* anim = f.scene.Find("/Walker")->GetComponent<Animator>();
  // From here the animator's events call the footprint methods; the test no longer calls them
  // itself.
  anim->SetBool("Walk", true);
  LogCapture log;
  Steps(f.scene, 120);  // two cycles off the road
  EXPECT_EQ(f.Count("Print"), 0);
  f.prints->footprintControl = true;
  // The oldest of these prints is under two seconds old at the count, so none of the four has
  // expired yet.
  Steps(f.scene, 120);  // two cycles on the road
  EXPECT_EQ(f.Count("LeftPrint"), 2);
  EXPECT_EQ(f.Count("RightPrint"), 2);
  // The capture has run since before the off-road cycles, so exactly two lines, one for each left
  // step on the road, also shows that those earlier cycles logged nothing.
  EXPECT_EQ(log.Count("Ayak Spawn Oldu"), 2u);
  for (auto& line : log.lines) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

const char* kDoorJson = R"({ "objects": [
  { "name": "Doorway", "position": [0, 0, 0], "components": [
      { "type": "BoxCollider", "isTrigger": true, "size": [6, 4, 6] },
      { "type": "DoorOpenClose", "Door1": "./Left", "Door2": "./Right", "Collider": "./Block" } ],
    "children": [
      { "name": "Left", "components": [ { "type": "Animator" } ] },
      { "name": "Right", "components": [ { "type": "Animator" } ] },
      { "name": "Block", "components": [ { "type": "BoxCollider", "size": [2, 3, 0.2] } ] } ] },
  { "name": "Player", "tag": "Player", "position": [0, 0, 20],
    "components": [ { "type": "CharacterMover" } ] },
  { "name": "Customer", "tag": "Npc", "position": [0, 0, -20],
    "components": [ { "type": "Rigidbody" }, { "type": "BoxCollider" } ] }
] })";

// The doorway after its first frame, with the player and the customer both 20 units away on
// opposite sides.
struct DoorScene : Harness {
  DoorScene() {
    if (!Load(kDoorJson)) return;
    scene.Frame(kFrame);
  }
  // Moves the body in one jump, then runs three steps so that the trigger can notice the entry or
  // exit and the doors can react.
  void Put(const char* who, Vec3 p) {
    scene.Find(who)->transform().SetPosition(p);
    Steps(scene, 3);
  }
  // True only when both door animators and the blocking collider agree: Open and Close are
  // opposites, and the block is enabled just while closed. A half-changed doorway is neither
  // state, so tests expect the state they want instead of denying the other. Any word but "open"
  // means closed.
  bool Is(const char* state) {
    auto* l = scene.Find("/Doorway/Left")->GetComponent<Animator>();
    auto* r = scene.Find("/Doorway/Right")->GetComponent<Animator>();
    bool open = std::string(state) == "open";
    return l->GetBool("Open") == open && r->GetBool("Open") == open &&
           l->GetBool("Close") == !open && r->GetBool("Close") == !open &&
           scene.Find("/Doorway/Block")->GetComponent<BoxCollider>()->enabled() == !open;
  }
};

TEST(DoorOpenCloseTest, DoorsStartClosedAndOpenForThePlayer) {
  DoorScene d;
  EXPECT_TRUE(d.Is("closed"));
  // The trigger is 6 deep and sits at the origin, so z = 1 is inside it and z = 20 well outside.
  d.Put("/Player", {0, 0, 1});
  EXPECT_TRUE(d.Is("open"));
  d.Put("/Player", {0, 0, 20});
  EXPECT_TRUE(d.Is("closed"));
}

TEST(DoorOpenCloseTest, CustomerAloneDoesNotOpenAndDoesNotHoldTheDoorsOpen) {
  DoorScene d;
  d.Put("/Customer", {0, 0, -1});
  EXPECT_TRUE(d.Is("closed"));
  d.Put("/Player", {0, 0, 1});
  EXPECT_TRUE(d.Is("open"));
  d.Put("/Player", {0, 0, 20});  // the customer is still inside
  EXPECT_TRUE(d.Is("closed"));
}

TEST(ParticleStartTest, EffectPlaysAsSoonAsItsObjectStarts) {
  Scene scene;
  LoadOrFail(scene, R"({ "objects": [
    { "name": "Chimney", "components": [ { "type": "ParticleSystem" },
        { "type": "ParticleStart" } ] },
    { "name": "A", "position": [0, 0, 0] }, { "name": "B", "position": [1, 0, 0] },
    { "name": "C", "position": [2, 0, 0] }
  ] })");
  scene.Awake();
  auto* start = scene.Find("/Chimney")->GetComponent<ParticleStart>();
  // The list is filled after Awake but before the first frame, so it is complete by the time the
  // component starts and lifts its entries.
  for (const char* n : {"/A", "/B", "/C"}) start->Insanlar.push_back(scene.Find(n)->ref());
  auto* fx = scene.Find("/Chimney")->GetComponent<ParticleSystem>();
  // Awake alone must not play the effect; the first frame does.
  EXPECT_FALSE(fx->isPlaying());
  scene.Frame(kFrame);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(start->thisParticle.get(), fx);
  Steps(scene, 40);  // the half-second rise is over
  // All three began at y = 0 and end at their index in the list: 0, 1 and 2. The 40 frames last
  // about 0.67 s.
  EXPECT_NEAR(scene.Find("/A")->transform().position().y, 0, 1e-4f);
  EXPECT_NEAR(scene.Find("/B")->transform().position().y, 1, 1e-4f);
  EXPECT_NEAR(scene.Find("/C")->transform().position().y, 2, 1e-4f);
}

}  // namespace
}  // namespace fp::test
