// The coffee road in the real resort: a new player buys the coffee shop, whose three route
// customers then wait at the far end of the snowed-in trail; the player boards the plough, drives
// it out of the garage and along the trail, and once half of the trail is cleared the customers
// set off and walk to their places beside the shop.
#include <gtest/gtest.h>

#include <vector>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "customers/NpcController.h"
#include "platform/Animator.h"
#include "platform/Paint.h"
#include "player/PlayerMovement.h"

namespace fp {
namespace {

TEST(CoffeeRoad, PloughingHalfTheTrailSendsTheRouteCustomersToTheirPlaces) {
  TempDataDir data("fp-e2e-coffee-road");
  ResortDriver d(data.path);
  ASSERT_TRUE(d.opened);
  LogCapture log;
  d.Wait(0.5f);
  auto* player = PlayerMovement::Instance.get();
  ASSERT_TRUE(player);

  // Buy the coffee shop: its route customers come with it and wait at the trail's far end.
  d.WalkToTheCoffeeZone();
  ASSERT_TRUE(d.WalkTo(d.Get("/Zones/CoffeeZone").transform().position(), 0.5f));
  ASSERT_TRUE(d.Until([&] { return d.scene().Find("/Zones/CoffeeZone") == nullptr; }, 5));
  d.Wait(0.3f);
  std::vector<NpcController*> npcs = d.scene().FindObjectsOfType<NpcController>();
  ASSERT_EQ(npcs.size(), 3u);
  std::vector<Vec3> starts;
  for (NpcController* n : npcs) starts.push_back(n->transform().position());
  auto anyWalked = [&] {
    for (std::size_t i = 0; i < npcs.size(); ++i)
      if (npcs[i]->move || npcs[i]->transform().position() != starts[i]) return true;
    return false;
  };

  GameObject& trail = d.Get("/CoffeeRoute/CoffeeRoad");
  auto* counter = trail.GetComponent<PaintCoverageCounter>();
  auto* surface = trail.GetComponent<PaintSurface>();
  ASSERT_TRUE(counter && surface);
  ASSERT_FALSE(counter->contributions.empty());
  auto cleared = [&] { return counter->contributions[0].ratio; };
  EXPECT_EQ(cleared(), 0.0f) << "the trail starts snowed in";

  // Board the plough in the garage and drive it out, east and down to the trail.
  Vec3 plough = d.Get("/Plough").transform().position();
  ASSERT_TRUE(d.WalkTo(plough + Vec3{-6, 0, -4}, 1.0f));
  ASSERT_TRUE(d.WalkTo(plough, 0.8f));
  ASSERT_TRUE(d.Until([&] { return player->vehicleBool; }, 2));
  for (Vec3 p : {Vec3{30, 0, 31}, Vec3{47, 0, 22}, Vec3{51, 0, -8}, Vec3{51, 0, -16}})
    ASSERT_TRUE(d.WalkTo(p, 1.5f, 20)) << "driving to " << ToString(p);
  EXPECT_FALSE(anyWalked()) << "nobody sets off before the trail is cleared";

  // Up the trail along its north half and back along its south half, short of where the
  // customers stand, until half of it is clear.
  auto half = [&] { return cleared() >= NpcController::kOpenRatio; };
  bool opened = false;
  for (Vec3 p : {Vec3{35, 0, -16}, Vec3{35, 0, -18}, Vec3{51, 0, -18}}) {
    opened = d.WalkTo(p, 1.0f, 20, [&] {
      if (half()) return true;
      EXPECT_FALSE(anyWalked()) << "set off at " << cleared() << " of the trail cleared";
      EXPECT_FALSE(log.Contains("Deger Var Yol Açık"));
      return false;
    });
    if (half()) break;
  }
  ASSERT_TRUE(opened && half()) << "only " << cleared() << " of the trail cleared";
  // The counter reports what the blade actually painted.
  const int index = surface->FindColor(counter->contributions[0].color);
  ASSERT_GT(index, 0);
  EXPECT_FLOAT_EQ(cleared(), static_cast<float>(surface->CountOf(index)) /
                                 static_cast<float>(surface->texelCount()));

  // On the next frame all three set off together; the plough pulls off the trail southwards.
  d.Frame();
  EXPECT_EQ(log.Count("Deger Var Yol Açık"), 3u);
  for (NpcController* n : npcs) EXPECT_TRUE(n->move);
  ASSERT_TRUE(d.WalkTo(player->transform().position() + Vec3{0, 0, -8}, 1.5f, 10));

  // Each walks its lane to the place authored for it (in its walk, which its animator picks up
  // from its own motion) and stands there (idle again).
  auto body = [&](NpcController* n) { return n->gameObject().transform().Find("Body"); };
  bool walked = false;
  auto allPlaced = [&] {
    for (NpcController* n : npcs)
      if (Transform* b = body(n))
        if (auto* a = b->gameObject().GetComponent<Animator>()) walked |= a->state() == "Walk";
    for (NpcController* n : npcs)
      if (n->npcRoadCategoryName != NpcController::Table) return false;
    return true;
  };
  ASSERT_TRUE(d.Until(allPlaced, 20));
  EXPECT_TRUE(walked) << "the hikers walked to their places";
  d.Wait(0.2f);
  for (NpcController* n : npcs) {
    Transform* b = body(n);
    ASSERT_TRUE(b && b->gameObject().GetComponent<Animator>());
    EXPECT_EQ(b->gameObject().GetComponent<Animator>()->state(), "Idle") << "standing at its place";
  }
  std::vector<Vec3> places;
  for (NpcController* n : npcs) {
    ASSERT_FALSE(n->coffeTableRoadTransform.empty());
    Transform* place = n->coffeTableRoadTransform.back().get();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->gameObject().name().rfind("Place", 0), 0u) << "ends at its lane's place";
    EXPECT_LT(Distance(n->transform().position(), place->position()), 1e-4f);
    EXPECT_TRUE(n->orderPanel && n->orderPanel->activeSelf()) << "asks for a coffee there";
    EXPECT_FALSE(n->orderPanel2 && n->orderPanel2->activeSelf());
    places.push_back(place->position());
  }
  EXPECT_NE(places[0], places[1]);
  EXPECT_NE(places[1], places[2]);
  EXPECT_NE(places[0], places[2]);
  EXPECT_TRUE(log.Contains("Masama Geçebilirmiyim"));
}

}  // namespace
}  // namespace fp
