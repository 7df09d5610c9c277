// Scene checks registered with a component type: after a load each component of the live scene,
// on active and inactive objects alike, gets the checks of its type and of the types it derives
// from, and nothing else; templates and assets are left alone.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/SceneFile.h"

namespace fp::test {
namespace {

class CheckedPart : public Component {
 public:
  std::string label;
};
class CheckedPartVariant : public CheckedPart {};
class OtherCheckedPart : public Component {};
class ThrowingCheckPart : public Component {};

int objectCountRuns = 0;

// Each report carries the object path, the part's label and a scene-wide fact (how many live
// objects the scene holds), which is worked out once per run however many parts ask for it.
FP_REGISTER_TYPE(CheckedPart) {
  t.Field("label", &CheckedPart::label);
  t.Check([](const CheckedPart& self, const SceneCheckContext& ctx, Warnings& out) {
    const int objects = ctx.Once([](const SceneCheckContext& c) {
      ++objectCountRuns;
      int n = 0;
      c.ForEachObject([&](GameObject&) { ++n; });
      return n;
    });
    out.push_back(ctx.path() + ": CheckedPart " + self.label + " of " + std::to_string(objects));
  });
}

FP_REGISTER_TYPE(CheckedPartVariant) {
  t.Field("label", &CheckedPart::label);
  t.Check([](const CheckedPartVariant& self, const SceneCheckContext& ctx, Warnings& out) {
    out.push_back(ctx.path() + ": CheckedPartVariant " + self.label);
  });
}

FP_REGISTER_TYPE(OtherCheckedPart) {
  t.Check([](const OtherCheckedPart&, const SceneCheckContext& ctx, Warnings& out) {
    out.push_back(ctx.path() + ": OtherCheckedPart on " + ctx.object().name());
  });
}

FP_REGISTER_TYPE(ThrowingCheckPart) {
  t.Check([](const ThrowingCheckPart&, const SceneCheckContext&, Warnings& out) {
    out.push_back("never seen");
    throw std::runtime_error("the part cannot be checked");
  });
}

TEST(SceneCheck, RunsOncePerComponentOfItsTypeOnLiveObjectsActiveOrNot) {
  objectCountRuns = 0;
  Scene scene;
  SceneLoadResult r = LoadSceneText(R"({
    "assets": [ { "name": "Store", "components": [ { "type": "CheckedPart", "label": "asset" } ] } ],
    "templates": [ { "name": "Copy",
      "components": [ { "type": "CheckedPart", "label": "copied" } ] } ],
    "objects": [
      { "name": "A", "components": [ { "type": "CheckedPart", "label": "first" },
          { "type": "OtherCheckedPart" }, { "type": "CheckedPart", "label": "second" } ],
        "children": [ { "name": "Off", "active": false,
          "components": [ { "type": "CheckedPartVariant", "label": "variant" } ],
          "children": [ { "name": "Below",
            "components": [ { "type": "CheckedPart", "label": "below" } ] } ] } ] },
      { "name": "Plain", "components": [ { "type": "BoxCollider" } ] },
      { "instance": "Copy", "name": "Live" }
    ] })",
                                    "fixture", scene);
  ASSERT_TRUE(r.ok) << r.error;
  const std::vector<std::string> expected = {
      "/A: CheckedPart first of 5",         "/A: OtherCheckedPart on A",
      "/A: CheckedPart second of 5",        "/A/Off: CheckedPart variant of 5",
      "/A/Off: CheckedPartVariant variant", "/A/Off/Below: CheckedPart below of 5",
      "/Live: CheckedPart copied of 5",
  };
  EXPECT_EQ(r.warnings, expected);
  EXPECT_EQ(objectCountRuns, 1);

  // A scene without any checked part asks nothing and warns of nothing.
  Scene plain;
  SceneLoadResult p = LoadSceneText(
      R"({ "objects": [ { "name": "Plain", "components": [ { "type": "BoxCollider" } ] } ] })",
      "fixture", plain);
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_TRUE(p.warnings.empty());
  EXPECT_EQ(objectCountRuns, 1);
}

TEST(SceneCheck, ACheckThatThrowsFailsTheLoadWithoutHalfTheWarnings) {
  Scene scene;
  SceneLoadResult r = LoadSceneText(R"({ "objects": [
      { "name": "A", "components": [ { "type": "CheckedPart", "label": "first" } ] },
      { "name": "B", "components": [ { "type": "ThrowingCheckPart" } ] } ] })",
                                    "fixture", scene);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "fixture: a scene check failed: the part cannot be checked");
  EXPECT_TRUE(r.warnings.empty());
}

}  // namespace
}  // namespace fp::test
