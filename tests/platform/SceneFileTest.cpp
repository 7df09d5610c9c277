// Scene files: every kind of field read from JSON, and a table of bad files whose errors must
// name the file, the object path and the field.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Navigation.h"
#include "platform/SceneFile.h"

#include "EngineFixture.h"
#include "Probes.h"

namespace fp::test {
namespace {

TEST(SceneFile, ReadsEveryFieldKind) {
  Scene scene;
  // References take four forms: "/Spoke" from the root of the scene, "./Child" below the object
  // itself, "." for the object itself, and null. Hub names Spoke before the file has defined it,
  // so such a path can only be resolved once the later objects exist.
  Load(scene, R"({ "objects": [
    { "name": "Hub", "tag": "Player", "layer": 7, "position": [1, 2, 3], "rotation": [0, 90, 0],
      "scale": [2, 2, 2],
      "components": [ { "type": "AllFields", "flag": true, "count": -5, "mood": 2,
        "speed": 1.5, "title": "Kahve", "offset": [0.5, 0, -1], "tint": [1, 0.5, 0],
        "other": "/Spoke", "anchor": "./Child", "peer": "/Spoke", "items": ["/Spoke", null, "."],
        "points": ["./Child"], "peers": ["/Spoke", "."], "ints": [1, 2, 3], "floats": [0.25],
        "path": [[0, 0, 0], [1, 1, 1]],
        "stops": [ { "name": "a", "seats": 2, "where": "/Spoke" }, { "name": "b" } ] } ],
      "children": [ { "name": "Child" } ] },
    { "name": "Spoke", "active": false, "components": [ { "type": "AllFields", "enabled": false } ] }
  ]})");
  GameObject& hub = *scene.Find("/Hub");
  GameObject& spoke = *scene.Find("/Spoke");
  auto& f = *hub.GetComponent<AllFields>();
  EXPECT_EQ(hub.tag(), "Player");
  EXPECT_EQ(hub.layer(), 7);
  EXPECT_TRUE(Near(hub.transform().position(), {1, 2, 3}));
  EXPECT_NEAR(hub.transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_TRUE(Near(hub.transform().localScale(), {2, 2, 2}));
  EXPECT_TRUE(f.flag);
  EXPECT_EQ(f.count, -5);
  EXPECT_EQ(f.mood, Mood::Closed);
  EXPECT_EQ(f.speed, 1.5f);
  EXPECT_EQ(f.title, "Kahve");
  EXPECT_TRUE(Near(f.offset, {0.5f, 0, -1}));
  EXPECT_EQ(f.tint, (Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(f.other.get(), &spoke);
  // The path names an object, and a field of component type takes that object's component: its
  // Transform here, its AllFields for the peer below.
  EXPECT_EQ(f.anchor.get(), &scene.Find("/Hub/Child")->transform());
  EXPECT_EQ(f.peer.get(), spoke.GetComponent<AllFields>());
  ASSERT_EQ(f.items.size(), 3u);
  EXPECT_EQ(f.items[0].get(), &spoke);
  EXPECT_FALSE(f.items[1]) << "null keeps its place as an empty reference";
  EXPECT_EQ(f.items[2].get(), &hub);
  ASSERT_EQ(f.points.size(), 1u);
  ASSERT_EQ(f.peers.size(), 2u);
  EXPECT_EQ(f.peers[1].get(), &f);
  EXPECT_EQ(f.ints, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(f.floats, (std::vector<float>{0.25f}));
  ASSERT_EQ(f.path.size(), 2u);
  ASSERT_EQ(f.stops.size(), 2u);
  EXPECT_EQ(f.stops[0].seats, 2);
  EXPECT_EQ(f.stops[0].where.get(), &spoke);
  EXPECT_EQ(f.stops[1].name, "b");
  EXPECT_FALSE(spoke.activeSelf());
  EXPECT_FALSE(spoke.GetComponent<AllFields>()->enabled());
}

// The name becomes the last part of the GoogleTest test name, so it must be unique in the table
// and made of letters and digits.
struct BadFile {
  const char* name;
  const char* text;
  // Each fragment must occur somewhere in the error. Their order and the words between them are
  // free, so a message can be reworded around them.
  std::vector<const char*> mentions;  // besides the file name
};

// The numbers probe different limits: 4294967296 is 2^32, too big for 32 bits;
// 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one;
// 1e300 fits a double but not a float; 1e999 fits neither. Paths inside a template start with "@"
// and its name; where the bad number comes before the name, only the "@" is expected. The \xff
// text is an ordinary literal because raw strings do not process escapes.
const BadFile kBadFiles[] = {
    {"UnknownComponentType",
     R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]}]})",
     {"/A/B", "Nope", "unknown component type"}},
    {"UnknownField",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","speedd":1}]}]})",
     {"/A", "AllFields.speedd", "no such field"}},
    {"WrongValueType",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","count":"three"}]}]})",
     {"/A", "AllFields.count", "an integer"}},
    {"FloatForInt",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","count":1.5}]}]})",
     {"/A", "AllFields.count"}},
    {"IntOutOfRange",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","count":4294967296}]}]})",
     {"/A", "AllFields.count", "32-bit"}},
    {"BadVector",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","offset":[1,2]}]}]})",
     {"/A", "AllFields.offset"}},
    {"BadReferencePath",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","other":"/Missing"}]}]})",
     {"/A", "AllFields.other", "/Missing"}},
    {"ReferenceWithoutPrefix",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","other":"Missing"}]}]})",
     {"/A", "AllFields.other"}},
    {"ReferenceToWrongComponentType",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","peer":"/B"}]},{"name":"B"}]})",
     {"/A", "AllFields.peer", "has no AllFields"}},
    {"BadReferenceInList",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","items":["/A","/Gone"]}]}]})",
     {"/A", "AllFields.items", "/Gone"}},
    {"BadReferenceInRecord",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","stops":[{"where":"/X"}]}]}]})",
     {"/A", "AllFields.stops[0].where", "/X"}},
    {"UnknownRecordField",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","stops":[{"seat":1}]}]}]})",
     {"/A", "AllFields.stops[0].seat"}},
    {"TemplateReferringToLiveScene",
     R"({"templates":[{"name":"T","children":[{"name":"C","components":[{"type":"AllFields","other":"/A"}]}]}],
         "objects":[{"name":"A"}]})",
     {"@T/C", "AllFields.other", "live scene"}},
    {"UnknownTemplate",
     R"({"objects":[{"name":"A","children":[{"name":"B","instance":"Ghost"}]}]})",
     {"/A/B", "instance", "Ghost"}},
    {"OverrideOfMissingChild",
     R"({"templates":[{"name":"T"}],"objects":[{"name":"A","instance":"T","set":{"X:AllFields.count":1}}]})",
     {"/A", "X:AllFields.count"}},
    {"OverrideOfMissingComponent",
     R"({"templates":[{"name":"T"}],"objects":[{"name":"A","instance":"T","set":{"AllFields.count":1}}]})",
     {"/A", "AllFields.count", "no AllFields"}},
    {"LayerOutOfRange",
     R"({"objects":[{"name":"A","children":[{"name":"B","layer":32}]}]})",
     {"/A/B", "layer", "0..31"}},
    {"NegativeLayer", R"({"objects":[{"name":"A","layer":-1}]})", {"/A", "layer"}},
    {"UnknownObjectKey", R"({"objects":[{"name":"A","colour":1}]})", {"/A", "colour"}},
    {"MissingName", R"({"objects":[{"name":"A","children":[{"tag":"x"}]}]})", {"/A", "name"}},
    {"NavigationTileSizeOutOfRange",
     R"({"navigation":{"tileSize":1e30}})",
     {"navigation.tileSize"}},
    {"NavigationUnknownSetting", R"({"navigation":{"agentWidth":1}})", {"navigation.agentWidth"}},
    {"NumberTooLargeForADouble",
     R"({"objects":[{"name":"A","children":[{"name":"B","components":[{"type":"AllFields","speed":1e999}]}]}]})",
     {"/A/B", "AllFields.speed", "1e999", "line 1"}},
    {"NumberTooLargeBeforeTheName",
     R"({"templates":[{"scale":[1,-1e400,1],"name":"T"}]})",
     {"@", "scale[1]", "-1e400"}},
    {"IntegerPastSixtyFourBitsSigned",
     R"({"objects":[{"name":"A","components":[{"type":"AllFields","count":18446744073709551615}]}]})",
     {"/A", "AllFields.count", "32-bit"}},
    {"NavigationNumberPastAFloat", R"({"navigation":{"cellSize":1e300}})", {"navigation.cellSize"}},
    {"TemplateHoldingAnInstanceOfItself",
     R"({"templates":[{"name":"T","children":[{"name":"C","instance":"T"}]}]})",
     {"@T/C", "instance", "itself"}},
    {"InvalidUtf8InAName", "{\"objects\":[{\"name\":\"A\xff\"}]}", {"not valid JSON"}},
    {"InvalidJson", R"({"objects":[{"name":"A",]})", {"not valid JSON"}},
    {"NotAnObject", R"([1, 2])", {"JSON object"}},
};

class BadSceneFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadSceneFiles, FailWithFilePathAndField) {
  const BadFile& c = GetParam();
  Scene scene;
  SceneLoadResult r = LoadSceneText(c.text, "bad.json", scene);
  EXPECT_FALSE(r.ok);
  // Searching backwards from position 0 can match only at index 0, so this checks that the error
  // begins with the name passed to LoadSceneText.
  EXPECT_EQ(r.error.rfind("bad.json: ", 0), 0u) << r.error;
  for (const char* m : c.mentions)
    EXPECT_NE(r.error.find(m), std::string::npos) << m << " in: " << r.error;
}

// Without the lambda the cases would be numbered; with it a failure shows the row's name, such as
// UnknownField.
INSTANTIATE_TEST_SUITE_P(Table, BadSceneFiles, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SceneFile, BadFileRunsNoHookAndReportsFailure) {
  // The journal is shared by the tests, so entries left by earlier ones must go first.
  Journal().clear();
  {
    // The good object stands before the bad one, so its probe may already exist when the load
    // fails. The inner scope ends the scene before the journal is read, so an OnDestroy sent on
    // the way out would be caught too.
    Scene scene;
    SceneLoadResult r = LoadSceneText(R"({"objects":[
      {"name":"Good","components":[{"type":"HookProbe","label":"good"}]},
      {"name":"Bad","components":[{"type":"AllFields","count":true}]}]})",
                                      "half.json", scene);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
  }  // the caller discards the scene
  EXPECT_TRUE(Journal().empty()) << Show(Journal());
}

TEST(SceneFile, MissingFileNamesThePath) {
  Scene scene;
  // A file that cannot be opened gives a failed result that names the path, not an exception.
  SceneLoadResult r = LoadSceneFile("/nonexistent/dir/scene.json", scene);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("/nonexistent/dir/scene.json"), std::string::npos);
}

TEST(SceneFile, LaterTemplateMayHoldInstancesOfEarlierOnes) {
  Scene scene;
  // The "." inside Wheel is resolved in the instance: under C1 it points to the object named Front
  // and not to the template. Car can use Wheel because Wheel stands before it in the list.
  Load(scene, R"({"templates":[
      {"name":"Wheel","components":[{"type":"AllFields","title":"w","other":"."}]},
      {"name":"Car","children":[{"name":"Front","instance":"Wheel"}],
       "components":[{"type":"AllFields","other":"./Front"}]}],
    "objects":[{"name":"C1","instance":"Car"}]})");
  GameObject& car = *scene.Find("/C1");
  GameObject& front = *scene.Find("/C1/Front");
  EXPECT_EQ(car.GetComponent<AllFields>()->other.get(), &front);
  EXPECT_EQ(front.GetComponent<AllFields>()->other.get(), &front);
  EXPECT_EQ(front.GetComponent<AllFields>()->title, "w");
}

// A scene file's navigation mesh is loaded from the baked file beside it only when that was baked
// from the scene's own walkable objects; otherwise it is built, and the log says why.
TEST(SceneFile, TheNavigationMeshComesFromItsBakedFileOnlyWhenItFits) {
  // The clock count in the folder name keeps runs apart. The first load below expects no baked
  // file, so one left by another run would break it.
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("fp-bake-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  // Declared ahead of the assertions so that the folder is removed even when one of them returns
  // early. This form of remove_all reports file errors through ec instead of throwing them out of
  // the destructor.
  struct Cleanup {
    std::filesystem::path p;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  } cleanup{dir};
  const std::string scenePath = (dir / "level.json").string();
  const std::string navPath = BakedNavigationPath(scenePath);
  EXPECT_EQ(navPath, (dir / "level.nav").string());
  // The stream is a temporary, closed at the end of the statement, so the text is written out
  // before the next load. The ground is centred on x = 0, so its east edge lies at half its size:
  // 5 for a size of 10, and 10 for 20.
  auto writeScene = [&](float size) {
    std::ofstream(scenePath) << R"({"objects": [{"name": "Ground", "position": [0, -0.5, 0],
      "components": [{"type": "NavWalkable", "size": [)"
                             << size << R"(, 1, 10]}]}]})";
  };
  struct Load {
    Scene scene;
    SceneLoadResult r;
    LogCapture log;
    // The load runs in the constructor body because the log member is declared last and must be
    // capturing before the load writes its lines. In the initialiser of r it would run too early.
    explicit Load(const std::string& path) { r = LoadSceneFile(path, scene); }
    NavigationSystem& nav() { return scene.System<NavigationSystem>(); }
    // Whether the mesh reaches x (the ground's east edge moves with its size).
    bool Reaches(float x) {
      // The small search box accepts a point only where the mesh lies close to x. On the ground of
      // size 10, x = 4 is found and x = 9 is not; on that of size 20, x = 9 is found too.
      auto p = scene.navigation().NearestPoint({x, 0, 0}, {0.2f, 1, 0.2f});
      return p.has_value();
    }
  };
  writeScene(10);
  {
    Load l(scenePath);  // nothing baked yet
    ASSERT_TRUE(l.r.ok) << l.r.error;
    EXPECT_EQ(l.nav().baked(), NavigationSystem::Baked::Missing);
    EXPECT_TRUE(
        l.log.Contains("navigation mesh: no baked file " + navPath + "; built from the scene"));
    // A missing baked file is only logged, while a refused one also adds a warning to the result,
    // as the third load shows.
    EXPECT_TRUE(l.r.warnings.empty());
    EXPECT_TRUE(l.Reaches(4));
    // Binary mode keeps the bytes free of newline translation. The scene file stays as it is, so
    // the next load finds a baked file that fits it.
    std::ofstream(navPath, std::ios::binary) << l.nav().Bake();
  }
  {
    Load l(scenePath);
    ASSERT_TRUE(l.r.ok) << l.r.error;
    EXPECT_EQ(l.nav().baked(), NavigationSystem::Baked::Loaded);
    EXPECT_TRUE(l.r.warnings.empty());
    EXPECT_TRUE(l.Reaches(4));
    EXPECT_FALSE(l.Reaches(9));
  }
  writeScene(20);  // the ground grew: the file is stale
  {
    Load l(scenePath);
    ASSERT_TRUE(l.r.ok) << l.r.error;
    EXPECT_EQ(l.nav().baked(), NavigationSystem::Baked::Refused);
    EXPECT_TRUE(l.log.Contains("navigation mesh: " + navPath +
                               " was baked from other walkable geometry or settings; built from "
                               "the scene (frostpeak bake-nav makes it again)"));
    // Asserted before element 0 is read. The warning carries the command together with the scene's
    // path, so it can be run as it stands.
    ASSERT_EQ(l.r.warnings.size(), 1u);
    EXPECT_NE(l.r.warnings[0].find("frostpeak bake-nav " + scenePath), std::string::npos);
    EXPECT_TRUE(l.Reaches(9)) << "built from the scene as it is now";
  }
  // The scene text is left alone, so the ground is still 20 wide and the mesh built from it
  // reaches x = 9. A baked file that cannot be used does not make the load fail.
  std::filesystem::resize_file(navPath, 40);  // damaged
  {
    Load l(scenePath);
    ASSERT_TRUE(l.r.ok) << l.r.error;
    EXPECT_EQ(l.nav().baked(), NavigationSystem::Baked::Refused);
    EXPECT_TRUE(l.Reaches(9));
  }
}

}  // namespace
}  // namespace fp::test
