// The resort's ground as a new player meets it: the coffee tables stand off the roads, the
// counter keeps the player out from behind it, nothing blocks the way out of the garage, and
// ground surfaces that overlap do not share a height (which flickers on screen).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../support/TempDataDir.h"
#include "ResortDriver.h"
#include "customers/NpcTable.h"
#include "platform/Graphics.h"
#include "platform/Navigation.h"

namespace fp {
namespace {

// A flat ground box as laid out in the world: its centre and half extents on the ground plane
// and the height of its top.
struct Ground {
  std::string name;
  float x, z, hx, hz, top;
};

std::vector<Ground> GroundBoxes(Scene& scene, bool roadsOnly) {
  std::vector<Ground> out;
  for (NavWalkable* w : scene.FindObjectsOfType<NavWalkable>()) {
    GameObject& o = w->gameObject();
    if (!o.GetComponent<MeshRenderer>()) continue;  // buildings carry their walkable on a root
    if (roadsOnly && !o.CompareTag("NpcRoad")) continue;
    const Transform& t = o.transform();
    const Vec3 e = t.rotation().ToEuler();
    if (std::abs(e.y) > 0.01f && std::abs(std::abs(e.y) - 360) > 0.01f) continue;
    const Vec3 s = t.lossyScale(), p = t.position();
    if (s.y > 0.5f) continue;  // not a flat surface
    out.push_back({o.name(), p.x, p.z, s.x / 2, s.z / 2, p.y + s.y / 2});
  }
  return out;
}

class ResortLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    d = std::make_unique<ResortDriver>(dir.path);
    ASSERT_TRUE(d->opened);
    d->Wait(0.5f);
    d->Get("/CoffeeShop").SetActive(true);  // as buying it does
    d->Wait(0.1f);
  }
  TempDataDir dir{"fp-e2e-layout"};
  std::unique_ptr<ResortDriver> d;
};

TEST_F(ResortLayout, CoffeeTablesAndTheirZonesStandOffEveryRoad) {
  const std::vector<Ground> roads = GroundBoxes(d->scene(), true);
  ASSERT_FALSE(roads.empty());
  int tables = 0;
  for (NpcTable* table : d->scene().FindObjectsOfType<NpcTable>()) {
    ++tables;
    const Vec3 p = table->transform().parent()->position();
    const float r = 0.8f;  // the table board's radius
    for (const Ground& g : roads) {
      SCOPED_TRACE(table->transform().parent()->gameObject().name() + " and " + g.name);
      const bool onIt = std::abs(p.x - g.x) < g.hx + r && std::abs(p.z - g.z) < g.hz + r;
      EXPECT_FALSE(onIt);
    }
  }
  EXPECT_EQ(tables, 3);
}

TEST_F(ResortLayout, ThePlayerCannotWalkBehindTheCoffeeCounter) {
  // Behind the counter: 1.6 to 3 north of the machine (the shop's wall), 2.1 to either side.
  const Vec3 m = d->Get("/CoffeeShop/Machine").transform().position();
  Transform& player = d->Get("/Player").transform();
  auto behind = [&] {
    const Vec3 p = player.position();
    return std::abs(p.x - m.x) < 2.1f && p.z > m.z + 1.6f;
  };
  struct Try {
    const char* from_where;
    float x, z;  // the start, from the machine
  };
  for (const Try& t : {Try{"in front", 0, -3}, Try{"beside it, west", -3.5f, 2.2f},
                       Try{"beside it, east", 3.5f, 2.2f}}) {
    SCOPED_TRACE(t.from_where);
    player.SetPosition({m.x + t.x, player.position().y, m.z + t.z});
    d->Wait(0.1f);
    d->WalkTo({m.x, 0, m.z + 2.3f}, 0.3f, 4, behind);
    EXPECT_FALSE(behind()) << "reached " << ToString(player.position());
  }
}

TEST_F(ResortLayout, NoTreeStandsOnTheGarageApron) {
  const Transform& apron = d->Get("/Garage/Apron").transform();
  const Vec3 a = apron.position(), s = apron.lossyScale();
  for (Transform* tree : d->Get("/Forest").transform().children()) {
    const Vec3 p = tree->position();
    SCOPED_TRACE(tree->gameObject().name());
    const float crown = 1.6f;  // the widest crown's half width
    EXPECT_FALSE(std::abs(p.x - a.x) < s.x / 2 + crown && std::abs(p.z - a.z) < s.z / 2 + crown);
  }
}

TEST_F(ResortLayout, OverlappingGroundSurfacesStandAtDifferentHeights) {
  const std::vector<Ground> ground = GroundBoxes(d->scene(), false);
  ASSERT_GT(ground.size(), 5u);
  for (std::size_t i = 0; i < ground.size(); ++i)
    for (std::size_t j = i + 1; j < ground.size(); ++j) {
      const Ground &a = ground[i], &b = ground[j];
      const bool overlap =
          std::abs(a.x - b.x) < a.hx + b.hx - 0.01f && std::abs(a.z - b.z) < a.hz + b.hz - 0.01f;
      if (!overlap) continue;
      SCOPED_TRACE(a.name + " and " + b.name);
      EXPECT_GT(std::abs(a.top - b.top), 0.005f);
    }
}

}  // namespace
}  // namespace fp
