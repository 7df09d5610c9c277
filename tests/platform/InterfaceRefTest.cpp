// Reference fields whose target is an interface rather than a registered component type: the
// scene file resolves them to the first component of the object that implements the interface,
// and Instantiate remaps them like any other component reference.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/SceneFile.h"

namespace fp::test {

// What a lower layer asks of a component it does not know.
class Greeter {
 public:
  virtual ~Greeter() = default;
  virtual std::string Greet() const = 0;
};

// A component that does not implement the interface; placed first on an object, it must be
// passed over.
class Bystander : public Behaviour {
 public:
  int unused = 0;
};

class FrontDesk : public Behaviour, public Greeter {
 public:
  std::string word = "hello";
  std::string Greet() const override { return word; }
};

class Guest : public Behaviour {
 public:
  Ref<Greeter> host;
  std::vector<Ref<Greeter>> hosts;
};

}  // namespace fp::test

using fp::test::Bystander;
using fp::test::FrontDesk;
using fp::test::Guest;

FP_REGISTER_TYPE(Bystander) {
  t.Field("unused", &Bystander::unused);
}
FP_REGISTER_TYPE(FrontDesk) {
  t.Field("word", &FrontDesk::word);
}
FP_REGISTER_TYPE(Guest) {
  t.Field("host", &Guest::host);
  t.Field("hosts", &Guest::hosts);
}

namespace fp::test {
namespace {

TEST(InterfaceRef, DescribedAsAComponentReferenceWithoutARegisteredTarget) {
  const FieldDesc* f = Registry::Of<Guest>().FindField("host");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->kind, FieldKind::ComponentRef);
  EXPECT_EQ(Registry::TargetOf(*f), nullptr);
  EXPECT_EQ(Registry::Of<Guest>().FindField("hosts")->kind, FieldKind::ComponentRefList);
}

TEST(InterfaceRef, ResolvesToTheFirstImplementingComponentOfTheObject) {
  Scene scene;
  SceneLoadResult r = LoadSceneText(R"({ "objects": [
    { "name": "Lodge", "components": [ { "type": "Bystander" },
                                       { "type": "FrontDesk", "word": "first" },
                                       { "type": "FrontDesk", "word": "second" } ] },
    { "name": "Hut", "components": [ { "type": "FrontDesk", "word": "hut" } ] },
    { "name": "Visitor", "components": [ { "type": "Guest", "host": "/Lodge",
                                           "hosts": ["/Hut", null, "/Lodge"] } ] } ] })",
                                    "interface.json", scene);
  ASSERT_TRUE(r.ok) << r.error;
  Guest* g = scene.Find("/Visitor")->GetComponent<Guest>();
  ASSERT_TRUE(g->host);
  EXPECT_EQ(g->host->Greet(), "first");
  ASSERT_EQ(g->hosts.size(), 3u);
  EXPECT_EQ(g->hosts[0]->Greet(), "hut");
  EXPECT_FALSE(g->hosts[1]);
  EXPECT_EQ(g->hosts[2]->Greet(), "first");
  // The handle follows its object: it tests false once the object is gone.
  scene.Destroy(*scene.Find("/Lodge"));
  scene.Frame(kFrame);
  EXPECT_FALSE(g->host);
  EXPECT_TRUE(g->hosts[0]);
}

TEST(InterfaceRef, AnObjectWithoutAnImplementingComponentIsALoadError) {
  Scene scene;
  SceneLoadResult r = LoadSceneText(R"({ "objects": [
    { "name": "Shed", "components": [ { "type": "Bystander" } ] },
    { "name": "Visitor", "components": [ { "type": "Guest", "host": "/Shed" } ] } ] })",
                                    "interface.json", scene);
  EXPECT_FALSE(r.ok);
  for (const char* part : {"interface.json", "/Visitor", "host", "'/Shed' has no"})
    EXPECT_NE(r.error.find(part), std::string::npos) << part << " in: " << r.error;
}

TEST(InterfaceRef, InstantiateRemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
  Scene scene;
  SceneLoadResult r = LoadSceneText(R"({ "objects": [
    { "name": "Cabin", "components": [ { "type": "Guest", "host": "./Desk",
                                         "hosts": ["./Desk", "/Hut"] } ],
      "children": [ { "name": "Desk", "components": [ { "type": "FrontDesk", "word": "own" } ] } ] },
    { "name": "Hut", "components": [ { "type": "FrontDesk", "word": "hut" } ] } ] })",
                                    "interface.json", scene);
  ASSERT_TRUE(r.ok) << r.error;
  scene.Awake();
  GameObject& copy = scene.Instantiate(*scene.Find("/Cabin"));
  FrontDesk* desk = copy.transform().Find("Desk")->gameObject().GetComponent<FrontDesk>();
  desk->word = "copy";
  Guest* g = copy.GetComponent<Guest>();
  ASSERT_TRUE(g->host);
  EXPECT_EQ(g->host.get(), static_cast<Greeter*>(desk));
  ASSERT_EQ(g->hosts.size(), 2u);
  EXPECT_EQ(g->hosts[0]->Greet(), "copy");
  EXPECT_EQ(g->hosts[1]->Greet(), "hut");
}

}  // namespace
}  // namespace fp::test
