// Templates and Instantiate: deep copies, remapped references, hooks of the copy, instances in
// scene files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Probes.h"
#include "platform/Registry.h"

namespace fp::test {

// Holds something that cannot be copied, so copies of its object go without it.
class Uncopyable : public Behaviour {
 public:
  std::unique_ptr<int> handle;
};
// The body is empty because there are no fields to describe. Registering is still needed so that a
// scene file can name the type.
FP_REGISTER_TYPE(Uncopyable) {}

namespace {

// A template whose root refers to its own child, to itself, to a live object and to an asset.
const char* kScene = R"({
  "assets": [ { "name": "Store", "components": [ { "type": "AllFields", "title": "store" } ] } ],
  "templates": [
    { "name": "Cart", "tag": "Npc", "layer": 3, "position": [1, 0, 0],
      "components": [
        { "type": "AllFields", "title": "cart", "count": 7,
          "other": "./Wheel", "anchor": "./Wheel", "peer": "./Wheel", "items": ["./Wheel", "."],
          "peers": ["$Store"], "stops": [ { "name": "s", "where": "./Wheel" } ] },
        { "type": "HookProbe", "label": "cart" } ],
      "children": [ { "name": "Wheel", "position": [0, 1, 0],
                      "components": [ { "type": "AllFields", "title": "wheel" } ] } ] }
  ],
  "objects": [
    { "name": "Road", "components": [ { "type": "AllFields", "title": "road" } ] },
    { "name": "Parked", "instance": "Cart", "position": [5, 0, 0],
      "set": { "AllFields.count": 9, "Wheel:AllFields.title": "spare", "HookProbe.label": "parked",
               "AllFields.other": "/Road" } }
  ]
})";

class Templates : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before loading, so that an entry written by the load itself would show up in the
    // test that expects none. Awake is left to each test.
    Journal().clear();
    Load(scene, kScene);
  }
  Scene scene;
};

TEST_F(Templates, CopyIsDeepAndRemapsReferencesInsideTheTree) {
  scene.Awake();
  GameObject& copy = scene.Instantiate(*scene.FindTemplate("Cart"));
  GameObject* wheel =
      copy.transform().Find("Wheel") ? &copy.transform().Find("Wheel")->gameObject() : nullptr;
  ASSERT_NE(wheel, nullptr);
  EXPECT_FALSE(copy.isTemplate());
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_EQ(copy.tag(), "Npc");
  EXPECT_EQ(copy.layer(), 3);
  // The template's position (1, 0, 0) plus the wheel's local (0, 1, 0).
  EXPECT_TRUE(Near(wheel->transform().position(), {1, 1, 0}));
  auto* f = copy.GetComponent<AllFields>();
  EXPECT_EQ(f->title, "cart");
  EXPECT_EQ(f->count, 7);
  EXPECT_EQ(f->other.get(), wheel) << "reference inside the tree goes to the copy";
  EXPECT_EQ(f->anchor.get(), &wheel->transform());
  EXPECT_EQ(f->peer.get(), wheel->GetComponent<AllFields>());
  ASSERT_EQ(f->items.size(), 2u);
  EXPECT_EQ(f->items[0].get(), wheel);
  // The path "." means the object that holds the field, so in the copy it must name the copy's
  // root.
  EXPECT_EQ(f->items[1].get(), &copy);
  ASSERT_EQ(f->stops.size(), 1u);
  EXPECT_EQ(f->stops[0].where.get(), wheel) << "references inside records are remapped too";
  ASSERT_EQ(f->peers.size(), 1u);
  EXPECT_EQ(f->peers[0].get(), scene.FindAsset("Store")->GetComponent<AllFields>())
      << "references outside the tree are kept";
  // The template itself is untouched.
  GameObject* tmpl = scene.FindTemplate("Cart");
  EXPECT_EQ(tmpl->GetComponent<AllFields>()->other.get(),
            &tmpl->transform().Find("Wheel")->gameObject());
  // Writing to the copy and reading the template back proves that the two share no field storage.
  f->title = "changed";
  EXPECT_EQ(tmpl->GetComponent<AllFields>()->title, "cart");
}

TEST_F(Templates, CopyIsCreatedAndEnabledInsideInstantiateAndStartsBeforeItsFirstUpdate) {
  scene.Awake();
  scene.Frame(kFrame);
  Journal().clear();
  GameObject& copy =
      scene.Instantiate(*scene.FindTemplate("Cart"), Vec3{0, 0, 9}, Quat::Euler(0, 90, 0));
  const std::vector<std::string> inside = {"cart.OnCreate", "cart.OnEnable"};
  EXPECT_EQ(Journal(), inside);
  EXPECT_TRUE(Near(copy.transform().position(), {0, 0, 9}));
  // The position passed in replaces the template's (1, 0, 0). The wheel's offset (0, 1, 0) lies on
  // the axis of the 90 degree turn, so it stays as it is and only the 9 along z is added.
  EXPECT_TRUE(Near(copy.transform().Find("Wheel")->position(), {0, 1, 9}));
  Journal().clear();
  scene.Frame(kFrame);
  // The start of the new copy comes before the update of the older parked object, because starts
  // form a phase of their own. Within the updates the older behaviour goes first.
  const std::vector<std::string> next = {"cart.OnStart", "parked.Update", "cart.Update",
                                         "parked.LateUpdate", "cart.LateUpdate"};
  EXPECT_EQ(Journal(), next);
}

TEST_F(Templates, CopyOfALiveObjectRemapsToTheCopyAndKeepsOutsideReferences) {
  scene.Awake();
  scene.Frame(kFrame);
  GameObject& parked = *scene.Find("/Parked");
  GameObject& road = *scene.Find("/Road");
  GameObject& copy = scene.Instantiate(parked, &road.transform());
  EXPECT_EQ(copy.path(), "/Road/Parked");
  EXPECT_EQ(road.transform().childCount(), 1u);
  auto* f = copy.GetComponent<AllFields>();
  // Road is now the parent of the copy, but it was not part of the tree being copied, so it counts
  // as outside.
  EXPECT_EQ(f->other.get(), &road) << "a reference out of the copied tree is kept";
  EXPECT_EQ(f->peer.get(), copy.transform().Find("Wheel")->gameObject().GetComponent<AllFields>());
  EXPECT_EQ(copy.GetComponent<HookProbe>()->label, "parked");
  // The original has been through a frame and has started. That state is not carried over, or the
  // copy would never get its OnStart.
  EXPECT_FALSE(copy.GetComponent<HookProbe>()->started()) << "a copy starts afresh";
}

TEST_F(Templates, InstanceInSceneFileTakesItsOverrides) {
  GameObject& parked = *scene.Find("/Parked");
  EXPECT_TRUE(Near(parked.transform().position(), {5, 0, 0}));
  auto* f = parked.GetComponent<AllFields>();
  EXPECT_EQ(f->count, 9);
  // The "set" entry replaces the template's "./Wheel" by a path in the scene. The field peer has
  // no override, so it must point at the wheel of this instance and not at the template's.
  EXPECT_EQ(f->other.get(), scene.Find("/Road"));
  EXPECT_EQ(f->peer.get(), scene.Find("/Parked/Wheel")->GetComponent<AllFields>());
  EXPECT_EQ(scene.Find("/Parked/Wheel")->GetComponent<AllFields>()->title, "spare");
  // Overrides are applied to the instance alone: 9 there, still 7 in the template.
  EXPECT_EQ(scene.FindTemplate("Cart")->GetComponent<AllFields>()->count, 7);
  EXPECT_TRUE(Journal().empty()) << "loading runs no hook: " << Show(Journal());
}

TEST_F(Templates, InactiveCopyGetsNoHooksUntilActivated) {
  scene.Awake();
  GameObject* tmpl = scene.FindTemplate("Cart");
  // The copy takes over the active flag of its source, which makes it inactive from the beginning.
  tmpl->SetActive(false);
  Journal().clear();
  GameObject& copy = scene.Instantiate(*tmpl);
  EXPECT_FALSE(copy.activeInHierarchy());
  EXPECT_TRUE(Journal().empty());
  copy.SetActive(true);
  // Creation was put off, not skipped: both hooks run inside SetActive.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"cart.OnCreate", "cart.OnEnable"}));
}

TEST(Instantiate, ReferenceToAComponentAfterAnUncopyableOneFindsTheCopy) {
  Scene scene;
  Load(scene, R"({"templates":[{"name":"T","components":[
      {"type":"Uncopyable"}, {"type":"AllFields","peer":".","peers":["."]}]}]})");
  GameObject& copy = scene.Instantiate(*scene.FindTemplate("T"));
  auto* f = copy.GetComponent<AllFields>();
  ASSERT_NE(f, nullptr);
  // The copy has one component fewer than its template: AllFields is second there and first here.
  // Matching components by position would therefore miss, which is what the two references below
  // check, one single and one in a list.
  EXPECT_EQ(copy.GetComponent<Uncopyable>(), nullptr);
  EXPECT_EQ(f->peer.get(), f) << "not the template's component";
  ASSERT_EQ(f->peers.size(), 1u);
  EXPECT_EQ(f->peers[0].get(), f);
}

}  // namespace
}  // namespace fp::test
