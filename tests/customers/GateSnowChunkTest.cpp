// The keyed object pool and the snow chunks it hands out: the missing-pool warning, the ring
// order of a queue, a chunk's dressing, and a chunk's models hidden by what it touches.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../support/Harness.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"
#include "snow/Cube.h"
#include "snow/CubeTrigger.h"
#include "snow/ObjectPooler.h"

namespace fp::test {
namespace {

constexpr float kStep = 1.0f / 60;

// A chunk with four models; `name` and `position` place it.
std::string Chunk(const std::string& name, const std::string& position, bool active = true) {
  // `position` is pasted in as JSON text, so it must be a bracketed list such as `[0, 0, 20]`.
  return R"({ "name": ")" + name + R"(", "position": )" + position + R"(, "active": )" +
         (active ? "true" : "false") + R"(, "components": [
      { "type": "Rigidbody" },
      { "type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1] },
      { "type": "Cube", "snows": ["./M0", "./M1", "./M2", "./M3"] },
      { "type": "CubeTrigger" } ],
    "children": [ { "name": "M0" }, { "name": "M1" }, { "name": "M2" }, { "name": "M3" } ] })";
}

// A, B and C start switched off at the same spot and serve as pool stock. Loose is on from the
// start and stands 10 units or more from the player, car and sweeper, so it touches nothing until
// a test moves it.
std::string PoolScene() {
  return R"({ "objects": [
    { "name": "Pooler", "components": [ { "type": "ObjectPooler",
        "pools": [ { "tag": "Cube", "prefab": null, "size": 3 } ] } ] },
    )" + Chunk("A", "[0, 0, 0]", false) +
         "," + Chunk("B", "[0, 0, 0]", false) + "," + Chunk("C", "[0, 0, 0]", false) + R"(,
    )" + Chunk("Loose", "[0, 0, 20]") +
         R"(,
    { "name": "Player", "tag": "Player", "position": [10, 0, 20],
      "components": [ { "type": "BoxCollider", "size": [2, 2, 2] } ] },
    { "name": "Car", "tag": "NpcCar", "position": [20, 0, 20],
      "components": [ { "type": "BoxCollider", "size": [2, 2, 2] } ] },
    { "name": "Sweeper", "tag": "PoolDestroy", "position": [30, 0, 20],
      "components": [ { "type": "BoxCollider", "size": [2, 2, 2] } ] }
  ] })";
}

class GateSnowChunkTest : public ::testing::Test, protected Harness {
 protected:
  // The seed comes before the load because chunks draw their model and turn from Random when
  // switched on, and Loose is on from the start.
  void SetUp() override {
    Random::Seed(77);
    ASSERT_TRUE(Load(PoolScene()));
    scene.Frame(kStep);
    pooler = scene.Find("/Pooler")->GetComponent<ObjectPooler>();
    ASSERT_EQ(ObjectPooler::Instance.get(), pooler);
  }

  Cube& CubeOf(const char* path) { return *scene.Find(path)->GetComponent<Cube>(); }

  static int Shown(const Cube& c) {
    int n = 0;
    // An empty model entry counts as hidden.
    for (const auto& m : c.snows) n += m && m->activeSelf() ? 1 : 0;
    return n;
  }

  ObjectPooler* pooler = nullptr;
};

TEST_F(GateSnowChunkTest, SpawningATagWithoutQueueWarnsAndHandsOutNothing) {
  LogCapture log;
  EXPECT_FALSE(pooler->SpawnFromPool("Cube", {1, 2, 3}, Quat{})) << "declared pools build no queue";
  // Exactly one line is expected, so any further message logged by the call fails the test too.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Warning);
  EXPECT_EQ(log.lines[0].text, "Pool with tagCube doesn't excist.");
}

TEST_F(GateSnowChunkTest, QueueHandsOutItsObjectsAsARingAndDressesEachOne) {
  // Taking the entry with `[]` is what creates the queue; the pool declared in the scene does not.
  // It is held by reference, so the chunks pushed below go into the pooler's own queue.
  auto& queue = pooler->poolDictionary["Cube"];
  for (const char* p : {"/A", "/B", "/C"}) queue.push_back(scene.Find(p)->ref());
  const Quat turn = Quat::Euler({0, 90, 0});
  std::vector<GameObject*> got;
  // Four spawns from three chunks show the ring. Each one takes the front chunk and puts it at the
  // back, so the order goes A B C, B C A, C A B, A B C, and the fourth spawn takes A again,
  // leaving B C A. A is still switched on at that point, yet it must be moved to x = 3 and show a
  // single model again.
  for (int i = 0; i < 4; ++i) {
    Ref<GameObject> o = pooler->SpawnFromPool("Cube", {float(i), 1, 2}, turn);
    ASSERT_TRUE(o);
    got.push_back(o.get());
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(Shown(*o->GetComponent<Cube>()), 1) << "spawn " << i;
    EXPECT_LT((o->transform().position() - Vec3{float(i), 1, 2}).Length(), 1e-5f);
  }
  EXPECT_EQ(got, (std::vector<GameObject*>{scene.Find("/A"), scene.Find("/B"), scene.Find("/C"),
                                           scene.Find("/A")}));
  ASSERT_EQ(queue.size(), 3u) << "the queue is never shortened";
  EXPECT_EQ(queue.back().get(), scene.Find("/A"));
  EXPECT_EQ(queue.front().get(), scene.Find("/B"));
}

TEST_F(GateSnowChunkTest, EmptyQueueAndDestroyedObjectsHandOutNothingWithoutWarning) {
  auto& queue = pooler->poolDictionary["Cube"];
  LogCapture log;
  // An existing but empty queue is a different case from a missing one: nothing is handed out, and
  // no warning is logged.
  EXPECT_FALSE(pooler->SpawnFromPool("Cube", {}, Quat{}));
  queue.push_back(scene.Find("/A")->ref());
  scene.Destroy(*scene.Find("/A"));
  // Lets the destruction take effect, so that the queue holds a reference to an object that is
  // gone.
  scene.Frame(kStep);
  EXPECT_FALSE(pooler->SpawnFromPool("Cube", {}, Quat{})) << "a destroyed chunk is not handed out";
  // The dead entry was taken out and not put back, unlike a live chunk, which returns to the end
  // of the queue.
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(GateSnowChunkTest, ChunkShowsOneModelTurnedAtRandomAtHalfSizeEachTimeItIsSwitchedOn) {
  GameObject& a = *scene.Find("/A");
  Cube& cube = CubeOf("/A");
  std::set<int> models;
  std::set<std::string> turns;
  // Enough rounds for all four models to turn up, and the fixed seed keeps the outcome the same in
  // each run.
  for (int i = 0; i < 40; ++i) {
    // No frame runs inside this loop, so the chunk must be dressed during the call itself and not
    // in a later update.
    a.SetActive(true);
    EXPECT_EQ(Shown(cube), 1);
    EXPECT_LT((a.transform().localScale() - Vec3{0.5f, 0.5f, 0.5f}).Length(), 1e-6f);
    for (int m = 0; m < 4; ++m)
      if (cube.snows[static_cast<std::size_t>(m)]->activeSelf()) models.insert(m);
    // Turns are compared as text. Asking for more than 30 different ones out of 40 leaves room for
    // a few that print alike.
    turns.insert(ToString(a.transform().eulerAngles()));
    cube.ObjectFalse();
    EXPECT_EQ(Shown(cube), 0);
    EXPECT_TRUE(a.activeSelf()) << "the chunk itself stays on";
    // Without switching it off here, the next round's `SetActive(true)` would change nothing and
    // no new model would be drawn.
    a.SetActive(false);
  }
  EXPECT_EQ(models.size(), 4u) << "every model gets its turn";
  EXPECT_GT(turns.size(), 30u) << "the turn is drawn anew each time";
}

TEST_F(GateSnowChunkTest, ChunkLogsEveryContactAndHidesOnlyForPoolDestroyAndCars) {
  struct Case {
    const char* tag;
    Vec3 at;
    bool hides;
  };
  GameObject& loose = *scene.Find("/Loose");
  Cube& cube = CubeOf("/Loose");
  for (const Case& c : {Case{"Player", {10, 0, 20}, false}, Case{"NpcCar", {20, 0, 20}, true},
                        Case{"PoolDestroy", {30, 0, 20}, true}}) {
    SCOPED_TRACE(c.tag);
    // Dresses the chunk again by a direct call: it stays switched on for the whole test, and the
    // car case leaves all its models hidden.
    cube.OnObjectSpawn();
    ASSERT_EQ(Shown(cube), 1);
    LogCapture log;
    loose.transform().SetPosition(c.at);
    for (int i = 0; i < 3; ++i) scene.Frame(kStep);
    // The chunk stays in contact for three frames but may log only once, so the message belongs to
    // the start of a contact. The dash closes the tag, so a longer tag with the same beginning
    // would not match.
    EXPECT_EQ(log.Count(std::string("Temas Etti ") + c.tag + "-"), 1u);
    EXPECT_EQ(Shown(cube), c.hides ? 0 : 1);
    EXPECT_TRUE(loose.activeSelf());
    // At z = 40 it is clear of everything, so the contact ends and the next case starts a new one.
    loose.transform().SetPosition({0, 0, 40});
    for (int i = 0; i < 3; ++i) scene.Frame(kStep);
  }
}

}  // namespace
}  // namespace fp::test
