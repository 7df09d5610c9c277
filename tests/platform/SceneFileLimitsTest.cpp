// Scene files that would copy themselves without end, nest too deep or expand past the limits:
// each is a load error naming the file, the object and the field, never a crash or a runaway.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Registry.h"

namespace fp::test {

// Holds templates to copy, the way game behaviours do.
class Spawner : public Behaviour {
 public:
  Ref<GameObject> coinPrefab;
  std::vector<Ref<GameObject>> lookPrefabs;
  Ref<GameObject> target;  // a plain reference, never copied
};

// target and coinPrefab have the same type and are registered through the same call, so their
// names are all that sets them apart here. The CopiesAChild case relies on the difference: a lone
// dot in target loads, while one in lookPrefabs is refused.
FP_REGISTER_TYPE(Spawner) {
  t.Field("coinPrefab", &Spawner::coinPrefab);
  t.Field("lookPrefabs", &Spawner::lookPrefabs);
  t.Field("target", &Spawner::target);
}

// A component that cannot be made, as when memory runs out.
class Unmakeable : public Behaviour {
 public:
  Unmakeable() { throw std::runtime_error("no room for an Unmakeable"); }
};

FP_REGISTER_TYPE(Unmakeable) {}

namespace {

struct SceneCase {
  // Becomes part of the test's name, so it has to be unique within the table and made of letters,
  // digits and underscores.
  const char* name;
  const char* text;
  std::vector<const char*> mentions;  // empty: the file loads
};

// Copying an object copies the Spawners below it, so a copied reference that leads back would go
// on without end: a copy of /Player holds another Skin, which wants another /Player. In the ring
// of X and Y either object may be the one reported, so that row asks for no path. The chain is
// sound because it runs one way: Bank copies Pile, Pile copies Coin, and Coin copies nothing.
const SceneCase kTemplateRefs[] = {
    {"CopiesAnAncestor",
     R"({"objects":[{"name":"Player","children":[{"name":"Skin",
         "components":[{"type":"Spawner","coinPrefab":"/Player"}]}]}]})",
     {"/Player/Skin", "Spawner.coinPrefab", "'/Player'", "itself"}},
    {"CopiesItsOwnObject",
     R"({"objects":[{"name":"A","components":[{"type":"Spawner","lookPrefabs":["@Coin","."]}]}],
         "templates":[{"name":"Coin"}]})",
     {"/A", "Spawner.lookPrefabs", "'/A'"}},
    {"TemplateCopiesItsOwnRoot",
     R"({"templates":[{"name":"Coin","children":[{"name":"Face",
         "components":[{"type":"Spawner","coinPrefab":"@Coin"}]}]}]})",
     {"@Coin/Face", "Spawner.coinPrefab", "'@Coin'"}},
    {"OverrideOnAnInstanceCopiesItsRoot",
     R"({"templates":[{"name":"Kit","children":[{"name":"Box","components":[{"type":"Spawner"}]}]}],
         "objects":[{"name":"K","instance":"Kit","set":{"Box:Spawner.coinPrefab":"/K"}}]})",
     {"/K/Box", "Spawner.coinPrefab", "'/K'"}},
    {"RingOfTwoLiveObjects",
     R"({"objects":[{"name":"X","components":[{"type":"Spawner","coinPrefab":"/Y"}]},
                    {"name":"Y","components":[{"type":"Spawner","coinPrefab":"/X"}]}]})",
     {"Spawner.coinPrefab", "leads back to itself"}},
    // Sound files: a copy of a child or of another template, and plain references to ancestors.
    {"CopiesAChild",
     R"({"objects":[{"name":"P","components":[{"type":"Spawner","coinPrefab":"./Tray","target":"."}],
         "children":[{"name":"Tray"}]}]})",
     {}},
    {"ChainOfTemplates",
     R"({"templates":[{"name":"Coin"},
         {"name":"Pile","components":[{"type":"Spawner","coinPrefab":"@Coin"}]}],
         "objects":[{"name":"Bank","components":[{"type":"Spawner","lookPrefabs":["@Pile","@Coin"]}]},
                    {"name":"P1","instance":"Pile"}]})",
     {}},
};

class TemplateReferences : public ::testing::TestWithParam<SceneCase> {};

TEST_P(TemplateReferences, ThatCopyThemselvesAreNamed) {
  const SceneCase& c = GetParam();
  Scene scene;
  SceneLoadResult r = LoadSceneText(c.text, "spawn.json", scene);
  if (c.mentions.empty()) {
    EXPECT_TRUE(r.ok) << r.error;
    return;
  }
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error.rfind("spawn.json: ", 0), 0u) << r.error;
  for (const char* m : c.mentions)
    EXPECT_NE(r.error.find(m), std::string::npos) << m << " in: " << r.error;
}

INSTANTIATE_TEST_SUITE_P(Table, TemplateReferences, ::testing::ValuesIn(kTemplateRefs),
                         [](const auto& info) { return std::string(info.param.name); });

// {"name":"N0","children":[{"name":"N1","children":[ ... {"name":"N<levels-1>"} ... ]}]}
std::string Chain(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) {
    if (i > 0) s += ",\"children\":[";
    s += "{\"name\":\"N" + std::to_string(i) + "\"";
  }
  // Closes from the inside out: each pass but the last ends an object and the children array
  // around it. Chain(2) opens N0, its array and N1, then adds }] and }.
  for (int i = 0; i < levels; ++i) s += i + 1 < levels ? "}]" : "}";
  return s;
}

TEST(SceneFileLimits, NestingIsCheckedAtTheDepthLimit) {
  {
    Scene scene;
    Load(scene, "{\"objects\":[" + Chain(kMaxSceneDepth) + "]}");
    EXPECT_EQ(scene.objectCount(), static_cast<std::size_t>(kMaxSceneDepth));
  }
  Scene scene;
  SceneLoadResult r =
      LoadSceneText("{\"objects\":[" + Chain(kMaxSceneDepth + 1) + "]}", "deep.json", scene);
  ASSERT_FALSE(r.ok);
  // Names count from 0, so this is the deepest object allowed, and the error falls on its children
  // key, which would open one level too many.
  std::string parent = "/N" + std::to_string(kMaxSceneDepth - 1) + ": children";
  EXPECT_NE(r.error.find(parent), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(std::to_string(kMaxSceneDepth)), std::string::npos) << r.error;
}

TEST(SceneFileLimits, InstanceCountsWithTheDepthOfItsTemplate) {
  // The template alone fits; placed two levels down, its copy would not.
  std::string text = "{\"templates\":[" + Chain(kMaxSceneDepth - 1) +
                     "],\"objects\":[{\"name\":\"A\",\"children\":[{\"name\":\"B\","
                     "\"children\":[{\"name\":\"C\",\"instance\":\"N0\"}]}]}]}";
  Scene scene;
  SceneLoadResult r = LoadSceneText(text, "deep.json", scene);
  ASSERT_FALSE(r.ok);
  // C is at level 3 and also stands for the template's root, so the copy's deepest object would be
  // at 3 + (limit - 1) - 1, one past the limit. The error has to name C, where the instance is
  // placed, not an object inside the template.
  EXPECT_NE(r.error.find("deep.json: /A/B/C: instance"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("'N0'"), std::string::npos) << r.error;
}

TEST(SceneFileLimits, NestingPastWhatTheParserTakesIsAnError) {
  // The brackets are balanced and the text is well-formed JSON, so the refusal has to come from
  // the depth; the limit's number in the error shows that it did.
  std::string text =
      "{\"objects\":[{\"name\":\"A\",\"components\":[{\"type\":\"AllFields\","
      "\"ints\":" +
      std::string(100000, '[') + std::string(100000, ']') + "}]}]}";
  Scene scene;
  SceneLoadResult r = LoadSceneText(text, "nest.json", scene);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.find("nest.json: /A: AllFields.ints"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(std::to_string(kMaxSceneJsonNesting)), std::string::npos) << r.error;
}

// Templates T0..T<n-1>, each holding `copies` instances of the one before.
std::string GrowingTemplates(int n, int copies) {
  std::string s = "{\"templates\":[{\"name\":\"T0\"}";
  // T0 is a single object and each later template is one object plus its copies of the one before:
  // with two copies the sizes run 1, 3, 7, 15, while the text grows by just one entry a step.
  for (int i = 1; i < n; ++i) {
    s += ",{\"name\":\"T" + std::to_string(i) + "\",\"children\":[";
    for (int k = 0; k < copies; ++k)
      s += std::string(k ? "," : "") + "{\"name\":\"C" + std::to_string(k) + "\",\"instance\":\"T" +
           std::to_string(i - 1) + "\"}";
    s += "]}";
  }
  return s + "]}";
}

TEST(SceneFileLimits, ExpansionIsStoppedAtTheTemplateThatGoesTooFar) {
  // Each template doubles the one before: T17 alone would hold 2^17 objects.
  Scene scene;
  SceneLoadResult r = LoadSceneText(GrowingTemplates(40, 2), "grow.json", scene);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.find("grow.json: @T"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(": instance: copies of the template 'T"), std::string::npos) << r.error;
  // Checks that expansion stops before the limit is passed, not after. The expected texts above
  // end at the T, so they hold whichever template trips it.
  EXPECT_LE(scene.objectCount(), kMaxSceneObjects);
}

TEST(SceneFileLimits, ObjectsPastTheLimitNameTheTemplate) {
  // A crowd of a thousand: the template and 99 copies are exactly the limit, the 100th copy is not.
  std::string text = "{\"templates\":[{\"name\":\"Crowd\",\"children\":[";
  for (int i = 0; i < 999; ++i) text += std::string(i ? "," : "") + "{\"name\":\"a\"}";
  text += "]}],\"objects\":[";
  // The template makes 1000 objects, so I0 to I98 bring the total to 100000 and I99 is the first
  // refused. The test is tied to that value: with another kMaxSceneObjects the expected path has
  // to change.
  for (int i = 0; i < 101; ++i)
    text += std::string(i ? "," : "") + "{\"name\":\"I" + std::to_string(i) +
            "\",\"instance\":\"Crowd\"}";
  text += "]}";
  Scene scene;
  SceneLoadResult r = LoadSceneText(text, "crowd.json", scene);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.find("crowd.json: /I99: instance:"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("'Crowd'"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find(std::to_string(kMaxSceneObjects) + " objects"), std::string::npos)
      << r.error;
}

TEST(SceneFileLimits, CopiedValuesAreBounded) {
  // One long title copied by each instance: small file, huge expansion.
  std::string title(200000, 'x');
  std::string text =
      "{\"templates\":[{\"name\":\"Sign\",\"components\":[{\"type\":\"AllFields\","
      "\"title\":\"" +
      title + "\"}]}],\"objects\":[";
  // Forty copies of 200000 characters come to 8 million from a file of little over 200 KB. Only 41
  // objects are involved, so the object limit cannot be what stops it; the expected path leaves
  // the number of the sign open.
  for (int i = 0; i < 40; ++i)
    text += std::string(i ? "," : "") + "{\"name\":\"S" + std::to_string(i) +
            "\",\"instance\":\"Sign\"}";
  text += "]}";
  Scene scene;
  SceneLoadResult r = LoadSceneText(text, "signs.json", scene);
  ASSERT_FALSE(r.ok);
  EXPECT_NE(r.error.find("signs.json: /S"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("'Sign'"), std::string::npos) << r.error;
}

TEST(SceneFileLimits, ScenesWithinTheLimitsLoad) {
  // A few levels of doubling templates and some copies of each stay well inside every limit.
  Scene scene;
  std::string text = GrowingTemplates(6, 2);
  // Drops the closing brace of the root object so that an objects list can be added after the
  // templates.
  text.pop_back();
  text +=
      ",\"objects\":[{\"name\":\"A\",\"instance\":\"T5\"},{\"name\":\"B\",\"instance\":\"T5\"}]}";
  Load(scene, text);
  // 6 templates of 1, 3, 7, 15, 31, 63 objects, two copies of the last.
  EXPECT_EQ(scene.objectCount(), 1u + 3 + 7 + 15 + 31 + 63 + 2 * 63);
  // Five steps lead from the copy of T5 down through T4, T3, T2 and T1 to T0, the deepest level
  // there is.
  EXPECT_NE(scene.Find("/A/C1/C0/C1/C0/C1"), nullptr);
}

TEST(SceneFileLimits, AnUnforeseenFailureStillNamesTheObjectAndField) {
  Scene scene;
  SceneLoadResult r = LoadSceneText(
      R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Unmakeable"}]}]}]})",
      "odd.json", scene);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.error, "odd.json: /A/B: Unmakeable: no room for an Unmakeable");
}

TEST(Instantiate, CopiesTreesDeeperThanTheStackWouldAllow) {
  Scene scene;
  GameObject& root = scene.CreateTemplate("Rope");
  Transform* t = &root.transform();
  // Built through the scene and not from a file, so the loader's depth limit does not apply.
  // Copying with one nested call per level could exhaust the stack at 50000 links.
  const int links = 50000;
  for (int i = 1; i < links; ++i) t = &scene.CreateTemplate("L" + std::to_string(i), t).transform();
  GameObject& copy = scene.Instantiate(root);
  int depth = 1;
  // The child of the link at depth d must be named L followed by d, so a lost, doubled or
  // reordered link is caught. depth starts at 1 to count the root, which is no one's child here.
  for (Transform* c = &copy.transform(); c->childCount() == 1; c = c->GetChild(0)) {
    ASSERT_EQ(c->GetChild(0)->gameObject().name(), "L" + std::to_string(depth));
    ++depth;
  }
  EXPECT_EQ(depth, links);
  EXPECT_FALSE(copy.isTemplate());
}

}  // namespace
}  // namespace fp::test
