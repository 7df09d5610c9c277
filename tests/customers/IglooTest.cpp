// The igloo: an arriving customer pays at once and is removed five seconds later, which frees
// the igloo for the spawn director's next ten-second attempt.
#include <gtest/gtest.h>

#include "ShopsFixture.h"
#include "platform/Physics.h"

namespace fp::test {
namespace {

using IglooTest = ShopsTest;

Vec3 AtIgloo() {
  return {-15, 0, 15};
}

TEST_F(IglooTest, ArrivingCustomerPaysAtOnceAndIsRemovedFiveSecondsLater) {
  director->iglo1Controller = true;
  director->igloo1Time = 0;
  Steps(1);
  ASSERT_EQ(director->npcIglo1.size(), 1u);
  Ref<GameObject> guest = director->npcIglo1[0];
  ASSERT_EQ(guest->transform().parent(), &scene.Find("/IglooTarget")->transform());

  MoneyStack& pile = Pile("IglooPile");
  // It walks over from the spawn point; the first piece lands as soon as it has arrived.
  ASSERT_TRUE(StepUntil([&] { return !pile.moneyStackObject.empty(); }, 1500));
  const float firstPiece = scene.time();
  ASSERT_TRUE(StepUntil([&] { return pile.moneyStackObject.size() == 3; }, 40))
      << "three pieces of five coins, 0.2 s apart";

  ASSERT_TRUE(StepUntil([&] { return !guest; }, 400));
  const float removedAfter = scene.time() - firstPiece;
  EXPECT_GT(removedAfter, 4.7f);
  EXPECT_LT(removedAfter, 5.1f);
  EXPECT_TRUE(director->npcIglo1.empty());
  EXPECT_EQ(scene.Find("/IglooTarget")->transform().childCount(), 0u);

  // The next ten-second attempt makes the next guest.
  ASSERT_TRUE(StepUntil([&] { return !director->npcIglo1.empty(); }, 520));
}

TEST_F(IglooTest, SecondGuestWithinTheVisitPaysTooAndRemovalsTakeOnlyWhatIsListed) {
  NpcNavMesh& first = Customer(AtIgloo(), nullptr);
  director->npcIglo1.push_back(first.gameObject().ref());
  Ref<GameObject> a = first.gameObject().ref();
  Steps(1);
  Steps(100);  // two seconds into the first visit
  NpcNavMesh& second = Customer(AtIgloo() + Vec3{0.8f, 0, 0}, nullptr);
  Ref<GameObject> b = second.gameObject().ref();
  Steps(1);
  Steps(40);
  EXPECT_EQ(Pile("IglooPile").moneyStackObject.size(), 6u);

  Steps(160);  // the first visit is over
  EXPECT_FALSE(a);
  EXPECT_TRUE(b);
  EXPECT_TRUE(director->npcIglo1.empty());
  // Something pending when the second removal falls due is still the oldest entry.
  GameObject& pending = scene.CreateObject("Pending");
  director->npcIglo1.push_back(pending.ref());
  Steps(101);
  EXPECT_FALSE(b);
  EXPECT_TRUE(director->npcIglo1.empty()) << "the first entry goes";

  // A removal that finds the list empty takes nothing and still removes its guest.
  NpcNavMesh& third = Customer(AtIgloo(), nullptr);
  Ref<GameObject> c = third.gameObject().ref();
  Steps(251);
  EXPECT_FALSE(c);
  EXPECT_TRUE(director->npcIglo1.empty());
}

TEST_F(IglooTest, GuestSteppingOutAndBackInPaysOnce) {
  NpcNavMesh& guest = Customer(AtIgloo(), nullptr);
  Ref<GameObject> g = guest.gameObject().ref();
  director->npcIglo1.push_back(g);
  GameObject& next = scene.CreateObject("NextPending");
  Steps(10);
  guest.transform().SetPosition(AtIgloo() + Vec3{6, 0, 0});
  Steps(5);
  guest.transform().SetPosition(AtIgloo());
  Steps(30);
  EXPECT_EQ(Pile("IglooPile").moneyStackObject.size(), 3u);
  Steps(220);
  EXPECT_FALSE(g);
  director->npcIglo1.push_back(next.ref());
  Steps(300);
  EXPECT_EQ(director->npcIglo1.size(), 1u) << "one visit, one removal";
}

TEST_F(IglooTest, OnlyCustomersPay) {
  // A moving body with a collider, in the igloo's zone: only the tag "Npc" makes it a guest. The
  // player standing there never pays either.
  struct Case {
    const char* tag;
    std::size_t pieces;
  };
  for (const Case& c :
       {Case{"NpcCar", 0}, Case{"Player", 0}, Case{"Untagged", 0}, Case{"Npc", 3}}) {
    SCOPED_TRACE(c.tag);
    MovePlayer(AtIgloo() + Vec3{0, 2.75f, 0});
    GameObject& visitor = scene.CreateObject(std::string("Visitor") + c.tag);
    visitor.SetTag(c.tag);
    visitor.AddComponent<BoxCollider>()->size = {0.8f, 1.8f, 0.8f};
    visitor.AddComponent<Rigidbody>();
    visitor.transform().SetPosition(AtIgloo());
    MoneyStack& pile = Pile("IglooPile");
    const std::size_t before = pile.moneyStackObject.size();
    Steps(40);
    EXPECT_EQ(pile.moneyStackObject.size() - before, c.pieces);
    scene.Destroy(visitor);
    Steps(1);
  }
}

}  // namespace
}  // namespace fp::test
