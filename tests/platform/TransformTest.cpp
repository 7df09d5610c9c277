// Transforms: local and world values under rotated, scaled parents; reparenting; Euler angles.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace fp::test {
namespace {

// Parent stands at (10, 0, 0), turned 90 degrees about y and scaled by 2. One step along its local
// +z is therefore two along world +x, and one along its local +x is two along world -z. The
// numbers in the tests follow from this.
class Transforms : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& p = scene.CreateObject("Parent");
    p.transform().SetPosition({10, 0, 0});
    p.transform().SetEulerAngles({0, 90, 0});
    p.transform().SetLocalScale({2, 2, 2});
    parent = &p.transform();
    child = &scene.CreateObject("Child", parent).transform();
  }
  Scene scene;
  // These point to objects the scene owns and are valid while it lives. The framework makes a new
  // fixture for each test, so changes do not carry over.
  Transform* parent = nullptr;
  Transform* child = nullptr;
};

TEST(EulerAngles, FollowTheZxyConventionOfALeftHandedWorld) {
  // Positive y turns +z towards +x; positive x tilts +z down; positive z turns +x towards +y.
  EXPECT_TRUE(Near(Quat::Euler(0, 90, 0).Rotate(Vec3::Forward()), {1, 0, 0}));
  EXPECT_TRUE(Near(Quat::Euler(90, 0, 0).Rotate(Vec3::Forward()), {0, -1, 0}));
  EXPECT_TRUE(Near(Quat::Euler(0, 0, 90).Rotate(Vec3::Right()), {0, 1, 0}));
  // z first, then x, then y.
  Quat zxy = Quat::Euler(0, 90, 0) * Quat::Euler(90, 0, 0) * Quat::Euler(0, 0, 90);
  // In a product the rightmost factor acts first, so this order is z, then x, then y.
  EXPECT_TRUE(SameTurn(Quat::Euler(90, 90, 90), zxy));
}

// The turns are compared, not the angles, since one turn has many triples. With x at 90, as in the
// last case, y and z act about the same line and cannot be told apart.
TEST(EulerAngles, RoundTripThroughQuaternions) {
  const Vec3 cases[] = {{0, 0, 0},    {30, 0, 0},     {0, 45, 0},    {0, 0, 60},
                        {10, 20, 30}, {-30, 200, 5},  {80, 10, 170}, {89.5f, 45, 0},
                        {0, 359, 0},  {-89, -90, 45}, {90, 30, 0}};
  for (Vec3 e : cases) {
    Quat q = Quat::Euler(e);
    Vec3 back = q.ToEuler();
    EXPECT_TRUE(SameTurn(Quat::Euler(back), q, 0.05f)) << ToString(e) << " -> " << ToString(back);
    for (float a : {back.x, back.y, back.z}) {
      // Each angle comes back in the range from 0 up to but not including 360, so -30 has to be
      // reported as 330.
      EXPECT_GE(a, 0.0f) << ToString(back);
      EXPECT_LT(a, 360.0f) << ToString(back);
    }
  }
}

TEST_F(Transforms, WorldAndLocalConvertUnderARotatedScaledParent) {
  child->SetLocalPosition({0, 0, 1});
  EXPECT_TRUE(Near(child->position(), {12, 0, 0})) << "local +z of a parent turned 90 is +x, x2";
  // The offset from the parent is (0, 4, 0). The turn about y leaves it alone and the scale halves
  // it to (0, 2, 0).
  child->SetPosition({10, 4, 0});
  EXPECT_TRUE(Near(child->localPosition(), {0, 2, 0}));
  // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2), then moved by the parent's position to
  // (10, 0, -2).
  EXPECT_TRUE(Near(parent->TransformPoint({1, 0, 0}), {10, 0, -2}));
  EXPECT_TRUE(Near(parent->InverseTransformPoint({10, 0, -2}), {1, 0, 0}));
  // Directions take only the turn, not the scale or position, so the length stays 1.
  EXPECT_TRUE(Near(parent->TransformDirection({0, 0, 1}), {1, 0, 0}));
  EXPECT_TRUE(Near(parent->InverseTransformDirection({1, 0, 0}), {0, 0, 1}));
  child->SetLocalScale({0.5f, 1, 1});
  // Scales multiply by component down the chain: 0.5 * 2 = 1 for x and 1 * 2 = 2 for y and z.
  EXPECT_TRUE(Near(child->lossyScale(), {1, 2, 2}));
  child->SetRotation(Quat::Euler(0, 0, 0));
  // To face the world's way under a parent turned by 90, the child has to hold the opposite turn,
  // -90.
  EXPECT_TRUE(SameTurn(child->localRotation(), Quat::Euler(0, -90, 0)));
  EXPECT_TRUE(Near(child->forward(), {0, 0, 1}));
  Mat4 m = child->localToWorld();
  EXPECT_TRUE(Near(m.TransformPoint({1, 2, 3}), child->TransformPoint({1, 2, 3})));
}

TEST_F(Transforms, SetParentKeepsTheWorldPoseUnlessAskedNot) {
  GameObject& loose = scene.CreateObject("Loose");
  Transform& t = loose.transform();
  t.SetPosition({3, 4, 5});
  t.SetRotation(Quat::Euler(0, 30, 0));
  t.SetLocalScale({4, 4, 4});
  t.SetParent(parent);
  EXPECT_TRUE(Near(t.position(), {3, 4, 5}));
  EXPECT_TRUE(SameTurn(t.rotation(), Quat::Euler(0, 30, 0)));
  EXPECT_TRUE(Near(t.lossyScale(), {4, 4, 4}));
  // The world scale of 4 is kept, so under a parent scaled by 2 the local scale becomes 4 / 2 = 2.
  EXPECT_TRUE(Near(t.localScale(), {2, 2, 2}));
  EXPECT_EQ(loose.path(), "/Parent/Loose");
  EXPECT_EQ(t.GetSiblingIndex(), 1);
  t.SetParent(nullptr);
  EXPECT_TRUE(Near(t.position(), {3, 4, 5}));
  EXPECT_EQ(scene.roots().back(), &t);
  Vec3 local = t.localPosition();
  // With false the world pose is what moves: local (3, 4, 5) is doubled to (6, 8, 10), turned to
  // (10, 8, -6) and ends at (20, 8, -6).
  t.SetParent(parent, false);
  EXPECT_TRUE(Near(t.localPosition(), local)) << "local values kept as they were";
  // The chain is now parent, child, t, so child would become its own ancestor under t.
  t.SetParent(child);
  child->SetParent(&t);  // would make a cycle: refused
  EXPECT_EQ(child->parent(), parent);
}

TEST_F(Transforms, FindWalksRelativePathsAndVersionCountsChanges) {
  scene.CreateObject("Leaf", child);
  EXPECT_EQ(scene.Find("/Parent/Child/Leaf"), &parent->Find("Child/Leaf")->gameObject());
  EXPECT_EQ(scene.Find("Parent/Child"), &child->gameObject());
  EXPECT_EQ(scene.Find("/Parent/Nope"), nullptr);
  EXPECT_EQ(parent->GetChild(0), child);
  // An index past the last child gives null, not an error.
  EXPECT_EQ(parent->GetChild(5), nullptr);
  auto v = child->version();
  child->SetLocalPosition({1, 1, 1});
  EXPECT_GT(child->version(), v);
}

// The world pose is kept between changes: every way of changing a transform or an ancestor must
// reach the descendants' kept poses, and the kept pose is the one worked out afresh.
TEST_F(Transforms, KeptWorldPosesFollowEveryChangeOfAnAncestor) {
  // Two levels below the root, so that a change there has to pass through child to arrive.
  Transform& leaf = scene.CreateObject("Leaf", child).transform();
  GameObject& other = scene.CreateObject("Other");
  other.transform().SetPosition({0, 5, 0});
  leaf.SetLocalPosition({1, 0, 0});
  child->SetLocalPosition({0, 0, 1});
  // What the pose is, worked out afresh from the local values up the chain.
  struct Pose {
    Vec3 p;
    Quat q;
    Vec3 s;
  };
  // A struct with a static function, because the calculation calls itself for the parent.
  struct Fresh {
    static Pose Of(const Transform& t) {
      if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
      Pose a = Of(*t.parent());
      // The local position is scaled, then turned, then moved by the parent's world values; turns
      // multiply parent first. The kept poses must agree with this formula.
      return {a.p + a.q.Rotate(Scale(a.s, t.localPosition())),
              (a.q * t.localRotation()).Normalized(), Scale(a.s, t.localScale())};
    }
  };
  // The scale is left out of the comparison but still enters through the position, which is
  // multiplied by the scales above it.
  auto expected = [](const Transform& t) {
    Pose f = Fresh::Of(t);
    return std::pair(f.p, f.q);
  };
  struct Case {
    const char* name;
    // A plain function pointer takes no captures, so the objects are passed in.
    void (*change)(Transform& parent, Transform& child, GameObject& other);
  };
  // The cases run in order on the same tree. Moving other affects leaf only because the case
  // before it has put child there.
  const std::vector<Case> cases = {
      {"the root moved",
       [](Transform& p, Transform&, GameObject&) {
         p.SetPosition({-3, 1, 2});
       }},
      {"the root turned",
       [](Transform& p, Transform&, GameObject&) {
         p.SetEulerAngles({0, 45, 10});
       }},
      {"the root scaled",
       [](Transform& p, Transform&, GameObject&) {
         p.SetLocalScale({1, 3, 1});
       }},
      {"the middle moved",
       [](Transform&, Transform& c, GameObject&) {
         c.SetLocalPosition({2, 0, 0});
       }},
      {"the middle turned",
       [](Transform&, Transform& c, GameObject&) {
         c.Rotate({0, 30, 0});
       }},
      {"the middle reparented",
       [](Transform&, Transform& c, GameObject& o) { c.SetParent(&o.transform()); }},
      {"the new parent moved",
       [](Transform&, Transform&, GameObject& o) {
         o.transform().SetPosition({7, 7, 7});
       }},
      {"the middle reparented back, local values kept",
       [](Transform& p, Transform& c, GameObject&) { c.SetParent(&p, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (void)leaf.position();  // read, so that a kept pose exists to go stale
    // Taken after the read, so the difference below comes from the change and not from the first
    // working out of the pose.
    const auto before = leaf.worldVersion();
    c.change(*parent, *child, other);
    auto [p, q] = expected(leaf);
    EXPECT_TRUE(Near(leaf.position(), p)) << ToString(leaf.position()) << " vs " << ToString(p);
    EXPECT_TRUE(SameTurn(leaf.rotation(), q));
    // The version has to differ even where child keeps its world pose, as in the first
    // reparenting.
    EXPECT_NE(leaf.worldVersion(), before);
  }
  // A copy of a tree placed under a parent takes that parent's pose.
  GameObject& copy = scene.Instantiate(child->gameObject(), parent);
  EXPECT_TRUE(Near(copy.transform().Find("Leaf")->position(),
                   expected(*copy.transform().Find("Leaf")).first));
  // Nothing changed: the kept pose and its version stay.
  const auto v = leaf.worldVersion();
  (void)leaf.rotation();
  EXPECT_EQ(leaf.worldVersion(), v);
}

TEST_F(Transforms, LookAtAndRotate) {
  GameObject& eye = scene.CreateObject("Eye");
  eye.transform().SetPosition({0, 0, 0});
  eye.transform().LookAt({5, 0, 0});
  EXPECT_TRUE(Near(eye.transform().forward(), {1, 0, 0}));
  // Back to no turn, so that the two rotations start from a known state.
  eye.transform().SetRotation(Quat{});
  eye.transform().Rotate({0, 90, 0});
  eye.transform().Rotate({90, 0, 0});  // about its own (turned) x axis
  // After the first turn forward is +x and its own x axis is world -z, so the second tips forward
  // straight down. About the world's x axis, forward would lie along the axis and not move.
  EXPECT_TRUE(Near(eye.transform().forward(), {0, -1, 0}));
}

}  // namespace
}  // namespace fp::test
