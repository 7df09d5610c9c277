// The registry: types by name, fields, hook masks and operations called by name.
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Probes.h"
#include "platform/Physics.h"

namespace fp::test {
namespace {

// Checks the registry from lookup to use: a type is found by name or by C++ type, then its
// description is asked for hooks, fields and operations. The probe types supply the two extremes,
// AllFields with no hook overridden and HookProbe with all of them. Unknown names must give null
// at each lookup.
TEST(Registry, FindsTypesByNameAndByTypeAndMatchesDerivedComponents) {
  const TypeInfo* box = Registry::Find("BoxCollider");
  ASSERT_NE(box, nullptr);
  // Addresses are compared, so both lookups must return the same TypeInfo object, not two equal
  // ones.
  EXPECT_EQ(box, &Registry::Of<BoxCollider>());
  EXPECT_EQ(Registry::Find("NoSuchType"), nullptr);
  const TypeInfo& collider = Registry::Of<Collider>();
  EXPECT_FALSE(collider.create) << "an abstract type cannot be made";
  Scene scene;
  GameObject& o = scene.CreateObject("O");
  o.AddComponent<BoxCollider>();
  EXPECT_NE(o.GetComponent(collider), nullptr) << "a BoxCollider is a Collider";
  EXPECT_TRUE(Registry::Of<AllFields>().isBehaviour);
  EXPECT_FALSE(box->isBehaviour);
  EXPECT_EQ(box->hooks, 0u);
}

TEST(Registry, HookMaskListsExactlyTheOverriddenHooks) {
  EXPECT_EQ(Registry::Of<AllFields>().hooks, 0u);
  unsigned all = kHookCreate | kHookEnable | kHookDisable | kHookStart | kHookUpdate |
                 kHookLateUpdate | kHookDestroy | kHookTriggerEnter | kHookTriggerStay |
                 kHookTriggerExit;
  // Equality catches a wrongly set bit as well as a missing one.
  EXPECT_EQ(Registry::Of<HookProbe>().hooks, all);
}

TEST(Registry, FieldsDescribeTheirKinds) {
  const TypeInfo& t = Registry::Of<AllFields>();
  struct Case {
    const char* field;
    FieldKind kind;
  };
  // The kind is coarser than the C++ type: the int-based enum mood reads as Int, and a Transform
  // reference shares ObjectRef with a GameObject reference.
  const Case cases[] = {{"flag", FieldKind::Bool},
                        {"count", FieldKind::Int},
                        {"mood", FieldKind::Int},
                        {"speed", FieldKind::Float},
                        {"title", FieldKind::String},
                        {"offset", FieldKind::Vec3},
                        {"tint", FieldKind::Color},
                        {"other", FieldKind::ObjectRef},
                        {"anchor", FieldKind::ObjectRef},
                        {"peer", FieldKind::ComponentRef},
                        {"items", FieldKind::ObjectRefList},
                        {"points", FieldKind::ObjectRefList},
                        {"peers", FieldKind::ComponentRefList},
                        {"ints", FieldKind::IntList},
                        {"floats", FieldKind::FloatList},
                        {"path", FieldKind::Vec3List},
                        {"stops", FieldKind::Records}};
  for (const Case& c : cases) {
    const FieldDesc* f = t.FindField(c.field);
    ASSERT_NE(f, nullptr) << c.field;
    EXPECT_EQ(f->kind, c.kind) << c.field;
  }
  // This flag is what tells anchor from other, since both have the kind ObjectRef.
  EXPECT_TRUE(t.FindField("anchor")->transformRef);
  // peer refers to its own class, so its target is the very description being searched.
  EXPECT_EQ(Registry::TargetOf(*t.FindField("peer")), &t);
  EXPECT_EQ(t.FindField("nope"), nullptr);
}

TEST(Registry, OperationsAreCalledByName) {
  Scene scene;
  auto* f = scene.CreateObject("O").AddComponent<AllFields>();
  const TypeInfo& t = f->type();
  const OpDesc* poke = t.FindOp("Poke");
  ASSERT_NE(poke, nullptr);
  ASSERT_TRUE(poke->call);
  poke->call(*f);
  poke->call(*f);
  EXPECT_EQ(f->pokes, 2);
  const OpDesc* add = t.FindOp("Add");
  ASSERT_NE(add, nullptr);
  ASSERT_TRUE(add->callFloat);
  // An operation fills the slot matching its signature: Poke takes nothing and uses call, Add
  // takes a float and uses callFloat. A caller has to test the slot before using it.
  EXPECT_FALSE(add->call);
  add->callFloat(*f, 2.5f);
  // lastAmount starts at 0 and 2.5 is exact in binary, so plain equality holds.
  EXPECT_EQ(f->lastAmount, 2.5f);
  EXPECT_EQ(t.FindOp("Missing"), nullptr);
}

}  // namespace
}  // namespace fp::test
