/*
 * Plays the game without a person: it looks up the scene's objects once, then each frame turns the
 * state of the game into a stick position and at most one button press. Decide drives this in a
 * fixed order: observe, choose a goal, steer towards it. The counts that Observe keeps are what
 * the choosing code decides by, and a goal's key tells the steering whether it is still on the
 * same errand. The route finder and the stick conversion at the top are plain functions without
 * bot state. The command at the end runs the bot in a window or headless and prints a JSON summary
 * of the run.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

#include <stdlib.h>

#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "app/StopSignal.h"
#include "app/WindowRunner.h"
#include "core/GameManager.h"
#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "core/ObjectControl.h"
#include "core/SaveSystem.h"
#include "customers/CoffeStack.h"
#include "customers/CusmtomerManager.h"
#include "customers/NpcNavMesh.h"
#include "customers/NpcSki.h"
#include "customers/NpcTable.h"
#include "customers/RoadActiveFalse.h"
#include "customers/SnowStack.h"
#include "customers/TeleferikStart.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Paint.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "player/GarageController.h"
#include "player/PlayerMovement.h"
#include "snow/ParkingStack.h"
#include "snow/ParkingTrig.h"
#include "snow/SnowSell.h"
#include "snow/UpgradeManager.h"
#include "snow/VehicleContoller.h"
#include "tutorial/TutorialGoals.h"
#include "tutorial/TutorialManager.h"
#include "tutorial/TutorialOk.h"
#include "tutorial/TutorialOkStay.h"
#include "tutorial/TutorialTrigger.h"

namespace fp {

// ---------------------------------------------------------------------------------------------
// Finding a way on open ground

bool SegmentCrossesBox(Vec3 a, Vec3 b, const GroundBox& box) {
  // Slab test on the open box, in x and z.
  float t0 = 0, t1 = 1;
  // t runs from 0 at a to 1 at b, and t0..t1 is the stretch inside the slabs tested so far. From
  // (0, 0) to (10, 0) with a box of x 4..6 and z -1..1, the x slab leaves 0.4..0.6, z excludes
  // nothing, and the answer is true.
  const float d[2] = {b.x - a.x, b.z - a.z};
  const float o[2] = {a.x, a.z};
  const float lo[2] = {box.minX, box.minZ};
  const float hi[2] = {box.maxX, box.maxZ};
  for (int k = 0; k < 2; ++k) {
    // A segment parallel to this slab can't be divided by its length here: it lies wholly inside
    // or wholly outside. Running exactly along an edge counts as outside.
    if (std::fabs(d[k]) < 1e-6f) {
      if (o[k] <= lo[k] || o[k] >= hi[k]) return false;
      continue;
    }
    float ta = (lo[k] - o[k]) / d[k], tb = (hi[k] - o[k]) / d[k];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // An empty or single-point overlap is no crossing, so touching a corner is allowed.
    if (t0 >= t1) return false;
  }
  return true;
}

// Shortest way round the boxes, by Dijkstra's search over their grown corners. The result leaves
// out the start, ends with the target and is never empty, so a caller can take its front at once.
std::vector<Vec3> FindWay(Vec3 from, Vec3 to, const std::vector<GroundBox>& obstacles,
                          float clearance) {
  // Heights are dropped so that the distances below are measured on the ground.
  from.y = to.y = 0;
  // Obstacles that hold an end point are left out: the walk starts or ends inside them.
  std::vector<GroundBox> blocks;
  for (const GroundBox& b : obstacles) {
    GroundBox g = b.Grown(clearance);
    if (g.Contains(from) || g.Contains(to)) continue;
    blocks.push_back(g);
  }
  // Boxes are shrunk by 0.05 for this test. The waypoints are corners of the grown boxes, and
  // rounding could otherwise make a walk along a box's own edge look blocked.
  auto clear = [&](Vec3 a, Vec3 b) {
    for (const GroundBox& g : blocks)
      if (SegmentCrossesBox(a, b, g.Grown(-0.05f))) return false;
    return true;
  };
  if (clear(from, to)) return {to};
  // Node 0 is the start and node 1 the target; the search and the walk back below depend on these
  // positions.
  std::vector<Vec3> nodes{from, to};
  for (const GroundBox& g : blocks)
    for (Vec3 c : {Vec3{g.minX, 0, g.minZ}, Vec3{g.maxX, 0, g.minZ}, Vec3{g.minX, 0, g.maxZ},
                   Vec3{g.maxX, 0, g.maxZ}}) {
      // A corner covered by a neighbouring box can't be stood on. The box's own corner passes
      // because the test uses the shrunk box.
      bool inside = false;
      for (const GroundBox& other : blocks) inside = inside || other.Grown(-0.05f).Contains(c);
      if (!inside) nodes.push_back(c);
    }
  const std::size_t n = nodes.size();
  std::vector<float> dist(n, std::numeric_limits<float>::infinity());
  std::vector<int> prev(n, -1);
  std::vector<bool> done(n, false);
  dist[0] = 0;
  for (;;) {
    int u = -1;
    for (std::size_t i = 0; i < n; ++i)
      if (!done[i] && std::isfinite(dist[i]) && (u < 0 || dist[i] < dist[u]))
        u = static_cast<int>(i);
    // Ends when no reachable node is left, or when the target is the nearest open node, since its
    // distance is then final.
    if (u < 0 || u == 1) break;
    done[u] = true;
    for (std::size_t v = 0; v < n; ++v) {
      if (done[v] || static_cast<int>(v) == u) continue;
      float w = Distance(nodes[u], nodes[v]);
      // The length comparison comes first because it is cheap, while the clear test goes through
      // the blocking boxes.
      if (dist[u] + w < dist[v] && clear(nodes[u], nodes[v])) {
        dist[v] = dist[u] + w;
        prev[v] = u;
      }
    }
  }
  if (prev[1] < 0) return {to};  // walled in: head straight for it and let the mover slide
  std::vector<Vec3> way;
  // Follows the links back from the target and stops at node 0, so the start isn't included. With
  // prev[1] = 5 and prev[5] = 0 this collects nodes 1, 5, which the reversal turns into 5, 1.
  for (int v = 1; v > 0; v = prev[v]) way.push_back(nodes[v]);
  std::reverse(way.begin(), way.end());
  return way;
}

// Expresses a world direction in the camera's axes laid flat on the ground: x along its right, y
// along its forward. Without a main camera the world's own axes serve. The direction's length is
// ignored; push alone sets how far the stick goes.
void StickTowards(Scene& scene, Vec3 dir, float push, float& x, float& y) {
  Camera* cam = Camera::main(scene);
  Vec3 f = cam ? cam->transform().forward() : Vec3::Forward();
  f.y = 0;
  f = f.Normalized();
  Vec3 r = cam ? cam->transform().right() : Vec3::Right();
  r.y = 0;
  r = r.Normalized();
  dir.y = 0;
  dir = dir.Normalized();
  x = std::clamp(Dot(dir, r) * push, -1.0f, 1.0f);
  y = std::clamp(Dot(dir, f) * push, -1.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Reading the scene

namespace {

// Clearances are added to each side of an obstacle before planning; driving gets the wider one.
constexpr float kClearanceOnFoot = 0.9f;
constexpr float kClearanceDriving = 2.0f;
// Triggers are grown by this before testing the player's position, because the body touches a
// volume before its centre is inside.
constexpr float kPlayerRadius = 0.5f;

// The ground rectangle a box collider covers in the world.
bool BoxOf(const GameObject& o, GroundBox& out, float* bottom = nullptr, float* top = nullptr) {
  const BoxCollider* box = o.GetComponent<BoxCollider>();
  // The outputs stay untouched when there is no box collider, so a caller must check the result
  // before using them.
  if (!box) return false;
  const Transform& t = o.transform();
  Vec3 s = t.lossyScale();
  Vec3 c = t.TransformPoint(box->center);
  Quat q = t.rotation();
  // The three half-edges are rotated into the world, and the sum of their absolute parts on each
  // axis gives the upright box around the turned one. A 2 by 2 footprint turned 45 degrees reaches
  // 0.707 + 0.707 = 1.414 each way. The absolute scale keeps mirrored objects positive.
  Vec3 ex = q.Rotate({box->size.x * std::fabs(s.x) * 0.5f, 0, 0});
  Vec3 ey = q.Rotate({0, box->size.y * std::fabs(s.y) * 0.5f, 0});
  Vec3 ez = q.Rotate({0, 0, box->size.z * std::fabs(s.z) * 0.5f});
  float hx = std::fabs(ex.x) + std::fabs(ey.x) + std::fabs(ez.x);
  float hy = std::fabs(ex.y) + std::fabs(ey.y) + std::fabs(ez.y);
  float hz = std::fabs(ex.z) + std::fabs(ey.z) + std::fabs(ez.z);
  out = {c.x - hx, c.z - hz, c.x + hx, c.z + hz};
  if (bottom) *bottom = c.y - hy;
  if (top) *top = c.y + hy;
  return true;
}

Vec3 Flat(Vec3 p) {
  return {p.x, 0, p.z};
}

// An empty reference counts as not shown, so a true result also means the reference may be
// followed.
bool Shown(const Ref<GameObject>& o) {
  return o && o->activeInHierarchy();
}

// The list can hold empty references; only filled entries count as money.
int Pieces(const MoneyStack& pile) {
  int n = 0;
  for (const auto& p : pile.moneyStackObject) n += p ? 1 : 0;
  return n;
}

// Reads the leading number and ignores what follows it. Text that doesn't begin with a number
// gives the fallback; callers pass -1, which then fails their "price > 0" test.
int ParseInt(const std::string& s, int fallback) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  return end && end != s.c_str() ? static_cast<int>(v) : fallback;
}

// "Parent/Name" of an object, for goal names.
std::string NameOf(const GameObject& o) {
  const Transform* parent = o.transform().parent();
  return parent ? parent->gameObject().name() + "/" + o.name() : o.name();
}

// Parent first, then children, with no check for being active, so that hidden objects which appear
// later are found too.
void Walk(Transform& t, const std::function<void(GameObject&)>& fn) {
  fn(t.gameObject());
  for (std::size_t i = 0; i < t.childCount(); ++i) Walk(*t.GetChild(i), fn);
}

}  // namespace

Autoplay::Autoplay(Scene& scene, std::function<void(const std::string&)> print, float reportEvery)
    : scene_(scene), print_(std::move(print)), reportEvery_(reportEvery) {}

// Gives the origin while no player is known.
Vec3 Autoplay::PlayerPos() const {
  return player_ ? Flat(player_->transform().position()) : Vec3{};
}

// Share of the coffee road that is painted. A missing road or counter reports 1, which reads as
// finished, so no trip is planned for a road that can't be measured.
float Autoplay::CoffeeRoadCoverage() const {
  if (!coffeeRoad_) return 1;
  const auto* counter = coffeeRoad_->GetComponent<PaintCoverageCounter>();
  return counter && !counter->contributions.empty() ? counter->contributions.front().ratio : 1;
}

// The 0.5 limit must agree with the one that ends the road stop in ChoosePlough; otherwise trips
// would be started for a stop that is dropped at once.
bool Autoplay::CoffeeRoadWaits() const {
  // The route customers come with the coffee shop; their road is left for after the tutorial,
  // which never asks for it.
  return stats_.tutorialLevel >= 13 && Shown(machine_) && CoffeeRoadCoverage() < 0.5f;
}

// A point 1.5 m inside one end of the road's longer side; end 0 is the low-coordinate end. A road
// of x 0..20 and z 0..4 gives (1.5, 2) and (18.5, 2).
Vec3 Autoplay::CoffeeRoadEnd(int end) const {
  GroundBox b;
  if (!coffeeRoad_ || !BoxOf(*coffeeRoad_, b)) return {};
  const Vec3 c = b.Center();
  const float sign = end == 0 ? -1.0f : 1.0f;
  if (b.maxX - b.minX >= b.maxZ - b.minZ)
    return {c.x + sign * ((b.maxX - b.minX) * 0.5f - 1.5f), 0, c.z};
  return {c.x, 0, c.z + sign * ((b.maxZ - b.minZ) * 0.5f - 1.5f)};
}

// Runs once, so objects created afterwards are not picked up. Where a single reference is kept,
// the last match in the walk wins.
void Autoplay::Scan() {
  scanned_ = true;
  for (Transform* root : scene_.roots()) {
    Walk(*root, [&](GameObject& o) {
      if (o.GetComponent<PlayerMovement>()) player_ = o.ref();
      if (o.GetComponent<VehicleContoller>()) plough_ = o.ref();
      if (o.GetComponent<GarageController>()) garageDoor_ = o.ref();
      if (o.CompareTag("Upgr")) upgradeArea_ = o.ref();
      if (o.GetComponent<TeleferikStart>()) switch_ = o.ref();
      if (o.GetComponent<ParkingStack>()) desk_ = o.ref();
      if (o.GetComponent<CoffeStack>()) machine_ = o.ref();
      if (auto* m = o.GetComponent<CusmtomerManager>(); m && m->coffeRoad)
        coffeeRoad_ = m->coffeRoad;
      if (o.GetComponent<SnowStack>()) kitStack_ = o.ref();
      // The last field says how a zone is satisfied: true for walking into it, false for staying
      // on it.
      if (auto* z = o.GetComponent<TutorialOk>())
        tutorialZones_.push_back({o.ref(), z->level, true});
      if (auto* z = o.GetComponent<TutorialTrigger>())
        tutorialZones_.push_back({o.ref(), z->level, true});
      if (auto* z = o.GetComponent<TutorialOkStay>())
        tutorialZones_.push_back({o.ref(), z->level, false});
      if (o.GetComponent<ObjectControl>()) purchaseZones_.push_back(o.ref());
      if (o.GetComponent<NpcTable>()) tables_.push_back(o.ref());
      if (o.GetComponent<MoneyStack>()) piles_.push_back(o.ref());
      // Slots tied to a snow stack form the ski shop's queue; the rest belong to the cable car.
      if (auto* s = o.GetComponent<NpcSki>())
        (s->snowStack ? shopSlots_ : cableSlots_).push_back(o.ref());
      if (auto* g = o.GetComponent<RoadActiveFalse>())
        if (g->gate) gates_.push_back(o.ref());
      if (o.GetComponent<ParkingTrig>()) places_.push_back(o.ref());
      if (auto* b = o.GetComponent<UiButton>()) {
        if (b->op == "VehicleUpgradeExit") closeButton_ = b->ref<UiButton>();
      }
      if (auto* u = o.GetComponent<UpgradeManager>()) {
        upgrades_ = u->ref<UpgradeManager>();
        // Button and price are added only as a pair, so one index fits both lists.
        if (u->speedMoneyButton && u->speedMoneyText) {
          upgradeButtons_.push_back(u->speedMoneyButton);
          upgradePrices_.push_back(u->speedMoneyText->gameObject().ref());
        }
        if (u->scaleMoneyButton && u->scaleMoneyText) {
          upgradeButtons_.push_back(u->scaleMoneyButton);
          upgradePrices_.push_back(u->scaleMoneyText->gameObject().ref());
        }
      }
      // Buildings: solid boxes standing on the ground at the height of a person.
      if (const BoxCollider* box = o.GetComponent<BoxCollider>()) {
        // Obstacles are recorded once, hidden ones included, and do not follow later movement. A
        // box counts if it overlaps the heights 0.6 to 2.5 and covers less than 1500 square
        // metres, so a 40 by 40 floor is left out. Triggers and things that move are left out too.
        GroundBox g;
        float bottom = 0, top = 0;
        if (!box->isTrigger && !o.GetComponent<CharacterMover>() && !o.GetComponent<Rigidbody>() &&
            BoxOf(o, g, &bottom, &top) && top > 0.6f && bottom < 2.5f &&
            (g.maxX - g.minX) * (g.maxZ - g.minZ) < 1500)
          obstacles_.push_back(g);
      }
    });
  }
  if (desk_)
    if (auto* d = desk_->GetComponent<ParkingStack>())
      if (d->target) queueHead_.push_back(d->target->gameObject().ref());
  // Keeps one earlier count per pile. Starting at zero means the first Observe can't mistake an
  // empty pile for one just collected.
  lastPieces_.assign(piles_.size(), 0);
}

// Counts what happened since the last frame, for the progress lines.
void Autoplay::Observe() {
  // A pile counts as collected when it goes from some pieces to none; taking only part of it
  // doesn't count.
  for (std::size_t i = 0; i < piles_.size(); ++i) {
    int n = piles_[i] ? Pieces(*piles_[i]->GetComponent<MoneyStack>()) : 0;
    if (n == 0 && lastPieces_[i] > 0) ++stats_.pilesCollected;
    lastPieces_[i] = n;
  }
  int live = 0;
  for (auto& g : gates_) live += Shown(g) ? 1 : 0;
  // Only a drop in the number of shown gates adds to the total; a rise just moves the baseline.
  if (live < liveGates_) stats_.gatesOpened += liveGates_ - live;
  liveGates_ = live;
  int cleared = 0;
  lastSent_.resize(places_.size(), false);
  for (std::size_t i = 0; i < places_.size(); ++i) {
    auto* place = places_[i] ? places_[i]->GetComponent<ParkingTrig>() : nullptr;
    if (!place) continue;
    cleared += place->clearBool ? 1 : 0;
    // Counted on the change to true, so a car that stays on its place is counted once.
    if (place->isBool && !lastSent_[i]) ++stats_.carsSent;
    lastSent_[i] = place->isBool;
  }
  if (cleared > clearedPlaces_) stats_.placesCleared += cleared - clearedPlaces_;
  clearedPlaces_ = cleared;
  if (TeleferikStart::Instance) {
    bool on = TeleferikStart::Instance->objectSell;
    if (on && !switchOn_) ++stats_.cableCarSwitches;
    switchOn_ = on;
  }
  if (PlayerMovement* pm = PlayerMovement::Instance.get()) {
    int cups = static_cast<int>(pm->handList.size());
    int kits = static_cast<int>(pm->handListSnow.size());
    // A cup or kit leaving the hands away from the machine or stack went to a customer.
    if (cups < lastCups_) stats_.coffeeServed += lastCups_ - cups;
    if (kits < lastKits_) stats_.kitsHandedOver += lastKits_ - kits;
    lastCups_ = cups;
    lastKits_ = kits;
  }
  // Derived from the current values and not from purchases seen: speed 10 with scale 1 gives 2 + 1
  // = 3. Upgrades already present at the start are therefore included.
  if (UpgradeManager* u = upgrades_.get())
    stats_.upgradesBought = std::max(0, static_cast<int>(u->speed) - 8) + u->scale;
  stats_.tutorialLevel = TutorialManager::Instance ? TutorialManager::Instance->level : 0;
  stats_.balance = MoneyManager::Instance ? MoneyManager::Instance->MONEY : 0;
  // A business counts as open once its purchase zone no longer exists; a zone that is merely
  // hidden still counts as closed.
  int open = 0;
  for (auto& z : purchaseZones_) open += z ? 0 : 1;
  stats_.businessesOpen = open;
}

// ---------------------------------------------------------------------------------------------
// Choosing a goal

bool Autoplay::ChooseOnFoot(Goal& g) {
  // The blocks below are in order of priority and the first that applies returns. Moving one
  // changes what the bot prefers. The last block waits, so a goal is always set.
  PlayerMovement* pm = PlayerMovement::Instance.get();
  const int level = stats_.tutorialLevel;
  const int balance = stats_.balance;
  const int cups = pm ? static_cast<int>(pm->handList.size()) : 0;
  const int kits = pm ? static_cast<int>(pm->handListSnow.size()) : 0;
  const Vec3 me = PlayerPos();
  // For goals that count on entering a volume. Without a box collider the goal falls back to the
  // object's position and enter is not set here, so Steer won't try to step out and in again.
  auto setEnter = [&](const std::string& key, GameObject& o) {
    g.key = key;
    g.at = Flat(o.transform().position());
    GroundBox b;
    if (BoxOf(o, b)) {
      g.at = b.Center();
      g.trigger = b;
      g.enter = true;
    }
  };
  // For goals that need the player to remain in place: steering stops within 0.5 m of the centre.
  auto setStand = [&](const std::string& key, GameObject& o) {
    g.key = key;
    GroundBox b;
    g.at = BoxOf(o, b) ? b.Center() : Flat(o.transform().position());
    g.within = 0.5f;
  };

  // The tutorial's next zone, once it is shown (a staying zone once its business stands).
  for (const Zone& z : tutorialZones_) {
    if (!Shown(z.object) || z.level != level + 1) continue;
    if (!z.onEnter) {
      auto* stay = z.object->GetComponent<TutorialOkStay>();
      // A staying zone is skipped until its target is shown, and again once its control flag is
      // set.
      if (!stay || !Shown(stay->target) || stay->control) continue;
      setStand("tutorial " + std::to_string(z.level), *z.object);
    } else {
      setEnter("tutorial " + std::to_string(z.level), *z.object);
    }
    return true;
  }

  // A purchase zone the balance pays for.
  for (auto& z : purchaseZones_) {
    if (!Shown(z)) continue;
    auto* zone = z->GetComponent<ObjectControl>();
    if (zone && zone->sellPrice > 0 && zone->sellPrice <= balance) {
      setStand("buy " + z->name(), *z);
      return true;
    }
  }

  // Cups in the hands: the table whose seated customer waits for one.
  auto tableWaits = [](GameObject& zoneObject) {
    auto* table = zoneObject.GetComponent<NpcTable>();
    Transform* group = zoneObject.transform().parent();
    // A third child in the table's group is taken as the seated customer. The count of seated
    // customers further down uses the same limit of two, so change both together.
    return table && !table->isObject && table->npcControl && group && group->childCount() > 2;
  };
  // Counted even with empty hands, because the plough and fetching decisions below use it too.
  int tablesWaiting = 0;
  for (auto& t : tables_)
    if (Shown(t) && tableWaits(*t)) ++tablesWaiting;
  if (cups > 0 && tablesWaiting > 0) {
    GameObject* best = nullptr;
    for (auto& t : tables_)
      if (Shown(t) && tableWaits(*t) &&
          (!best || Distance(me, Flat(t->transform().position())) <
                        Distance(me, Flat(best->transform().position()))))
        best = t.get();
    // best can't be null here: the count above used the same test on the same tables, and found at
    // least one.
    setEnter("serve " + NameOf(*best), *best);
    return true;
  }

  // Kits in the hands: the shop's queue slot where a customer waits for one.
  auto slotWaits = [](GameObject& slotObject) {
    auto* slot = slotObject.GetComponent<NpcSki>();
    if (!slot || slot->isObject || !slot->targetNPC || slotObject.transform().childCount() == 0)
      return false;
    auto* npc = slot->targetNPC->GetComponent<NpcNavMesh>();
    return npc && !npc->isObject;
  };
  int skiWaiting = 0;
  for (auto& s : shopSlots_)
    if (s && slotWaits(*s)) ++skiWaiting;
  if (kits > 0 && skiWaiting > 0) {
    // Takes the first waiting slot in scan order, not the nearest.
    for (auto& s : shopSlots_)
      if (s && slotWaits(*s)) {
        setStand("hand over at " + s->name(), *s);
        return true;
      }
  }

  // The plough: a trip now and then, and whenever a gate or a place waits for it.
  // Goods in the hands go along when nobody waits for them (a returning player's customers come
  // only once the plough has reopened their road).
  if (plough_ && level >= 6 && (cups == 0 || tablesWaiting == 0) &&
      (kits == 0 || skiWaiting == 0)) {
    bool work = false;
    for (auto& gt : gates_) work = work || Shown(gt);
    work = work || CoffeeRoadWaits();
    // Uncleared parking places are a reason to go out only from three open businesses on.
    if (stats_.businessesOpen >= 3)
      for (auto& p : places_) work = work || (p && !p->GetComponent<ParkingTrig>()->clearBool);
    float since = time_ - lastTripEnd_;
    // After a trip that ended at 100 s, waiting work sends the plough out again after 130 s;
    // without any, it goes after 190 s.
    if ((work && since > 30) || since > 90) {
      setEnter("board the plough", *plough_);
      return true;
    }
  }

  // A pile holding a whole payment.
  GameObject* pile = nullptr;
  int pilePieces = 0;
  for (auto& p : piles_) {
    if (!Shown(p)) continue;
    int n = Pieces(*p->GetComponent<MoneyStack>());
    // The fullest pile wins and a tie keeps the first. Piles of one or two pieces are left for the
    // fallback further down.
    if (n >= 3 && (!pile || n > pilePieces)) pile = p.get(), pilePieces = n;
  }
  if (pile) {
    setEnter("collect " + NameOf(*pile), *pile);
    return true;
  }

  // Riders waiting for the cable car while it stands still.
  if (Shown(switch_) && TeleferikStart::Instance && !TeleferikStart::Instance->levelBool &&
      !TeleferikStart::Instance->objectSell) {
    bool riders = false;
    for (auto& s : cableSlots_) riders = riders || (s && s->transform().childCount() > 0);
    if (riders) {
      setStand("switch on the cable car", *switch_);
      return true;
    }
  }

  // A car at the head of the parking queue and a cleared place free.
  if (Shown(desk_) && !queueHead_.empty() && queueHead_[0] &&
      queueHead_[0]->transform().childCount() > 0) {
    // A place can take a car when it has been cleared and its isBool is not set.
    bool free = false;
    for (auto& p : places_)
      if (p) {
        auto* trig = p->GetComponent<ParkingTrig>();
        free = free || (trig->clearBool && !trig->isBool);
      }
    if (free) {
      setStand("send a car", *desk_);
      return true;
    }
  }

  // Fetch goods for whoever waits (or is on the way).
  const bool coffeeOpen = Shown(machine_);
  const bool skiOpen = Shown(kitStack_);
  // Includes customers still walking to their slot, so that kits can be ready when they arrive.
  int skiQueued = 0;
  for (auto& s : shopSlots_) skiQueued += s && s->transform().childCount() > 0 ? 1 : 0;
  int coffeeSeated = 0;
  for (auto& t : tables_)
    if (Shown(t) && t->transform().parent()->childCount() > 2 &&
        !t->GetComponent<NpcTable>()->isObject)
      ++coffeeSeated;
  // Goods are fetched up to three at a time, and only while the other kind is not in the hands, so
  // the bot never sets out to mix them. Below tutorial level 13 coffee is made even with nobody
  // seated.
  const bool wantKits = skiOpen && kits < 3 && cups == 0 && (skiWaiting > 0 || skiQueued > 0);
  const bool wantCups = coffeeOpen && cups < 3 && kits == 0 && (coffeeSeated > 0 || level < 13);
  // When both are wanted, the longer line of waiting customers decides and a tie goes to kits: 2
  // skiers against 1 table means kits, 1 against 2 means coffee.
  if (wantKits && (skiWaiting >= tablesWaiting || !wantCups)) {
    setStand("make kits", *kitStack_);
    return true;
  }
  if (wantCups) {
    setStand("make coffee", *machine_);
    return true;
  }

  // Any money left lying.
  for (auto& p : piles_)
    if (Shown(p) && Pieces(*p->GetComponent<MoneyStack>()) > 0) {
      setEnter("collect " + NameOf(*p), *p);
      return true;
    }

  // Nothing to do: wait between the tables and the machine.
  g.key = "wait";
  g.at = coffeeOpen ? Flat(machine_->transform().position()) + Vec3{-6, 0, -6} : Vec3{0, 0, -10};
  g.within = 1.0f;
  return true;
}

// Keeps a list of stops for the trip and aims at the first unfinished one. Returns false when
// nobody is driving or the stop's object is gone, and Choose then picks a goal on foot.
bool Autoplay::ChoosePlough(Goal& g) {
  PlayerMovement* pm = PlayerMovement::Instance.get();
  if (!pm || !pm->vehicleBool) return false;
  const Vec3 me = PlayerPos();
  // Decide updates wasDriving_ only after choosing, so this holds on the first driven frame and
  // the trip is planned once.
  if (!wasDriving_) {
    // A new trip: first the parking places (the load is still light), then the gates, the
    // upgrade view when something there is affordable, then back to the garage to sell.
    tripStops_.clear();
    upgradeDone_ = false;
    // A stop is stored as text with its list index at the end, such as "place 3". The code below
    // cuts the prefix off by length, so a renamed prefix needs its number changed as well.
    for (std::size_t i = 0; i < places_.size(); ++i)
      if (places_[i] && !places_[i]->GetComponent<ParkingTrig>()->clearBool)
        tripStops_.push_back("place " + std::to_string(i));
    if (CoffeeRoadWaits()) {
      // Along the coffee road's length, nearer end first.
      const int nearEnd = Distance(me, CoffeeRoadEnd(0)) <= Distance(me, CoffeeRoadEnd(1)) ? 0 : 1;
      tripStops_.push_back("coffee road " + std::to_string(nearEnd));
      tripStops_.push_back("coffee road " + std::to_string(1 - nearEnd));
    }
    std::vector<std::size_t> gates;
    for (std::size_t i = 0; i < gates_.size(); ++i)
      if (Shown(gates_[i])) gates.push_back(i);
    Vec3 from = me;
    // Greedy order: each next gate is the one closest to the gate before it, not to the plough.
    while (!gates.empty()) {  // nearest first
      auto best = std::min_element(gates.begin(), gates.end(), [&](std::size_t a, std::size_t b) {
        return Distance(from, Flat(gates_[a]->transform().position())) <
               Distance(from, Flat(gates_[b]->transform().position()));
      });
      tripStops_.push_back("gate " + std::to_string(*best));
      from = Flat(gates_[*best]->transform().position());
      gates.erase(best);
    }
    tripStops_.push_back("upgrade");
    tripStops_.push_back("garage");
    ++stats_.ploughTrips;
    goalSince_ = time_;
  }
  // Drop the stops that are done (or that took too long).
  while (!tripStops_.empty()) {
    // This reference dies with the erase at the end of the loop body, so it is taken afresh on
    // each pass.
    const std::string& s = tripStops_.front();
    bool done = false;
    if (s.rfind("place ", 0) == 0) {
      auto& p = places_[std::stoul(s.substr(6))];
      done = !p || p->GetComponent<ParkingTrig>()->clearBool;
      if (SnowSell::Instance && SnowSell::Instance->snowCount >= SnowSell::Instance->maxSnowCount)
        done = true;  // a full plough clears nothing
    } else if (s.rfind("coffee road ", 0) == 0) {
      // The 1.5 m here is wider than the 1 m at which steering stops, so the stop is dropped
      // before the plough comes to rest.
      done = CoffeeRoadCoverage() >= 0.5f ||
             Distance(me, CoffeeRoadEnd(std::stoi(s.substr(12)))) < 1.5f;
    } else if (s.rfind("gate ", 0) == 0) {
      done = !Shown(gates_[std::stoul(s.substr(5))]);
    } else if (s == "upgrade") {
      bool affordable = false;
      for (std::size_t i = 0; i < upgradeButtons_.size(); ++i)
        if (upgradeButtons_[i] && upgradeButtons_[i]->interactable && upgradePrices_[i]) {
          auto* text = upgradePrices_[i]->GetComponent<UiText>();
          int price = text ? ParseInt(text->text, -1) : -1;
          affordable = affordable || (price > 0 && price <= stats_.balance);
        }
      // Without an affordable upgrade, or once the view has been used on this trip, the detour is
      // skipped.
      done = upgradeDone_ || !affordable || !upgradeArea_;
    }
    // After 40 s a stop is given up, so one that can't be reached doesn't hold up the trip.
    // Comparing with goalKey_ times only the stop being driven to. The garage has no limit because
    // the trip ends there.
    if (s != "garage" && goalKey_ == "drive to " + s && time_ - goalSince_ > 40) done = true;
    if (!done) break;
    tripStops_.erase(tripStops_.begin());
  }
  if (tripStops_.empty()) tripStops_.push_back("garage");
  const std::string& stop = tripStops_.front();
  g.key = "drive to " + stop;
  g.within = 1.0f;
  GameObject* target = nullptr;
  if (stop.rfind("place ", 0) == 0) target = places_[std::stoul(stop.substr(6))].get();
  if (stop.rfind("gate ", 0) == 0) target = gates_[std::stoul(stop.substr(5))].get();
  if (stop == "upgrade") target = upgradeArea_.get();
  if (stop == "garage") target = garageDoor_.get();
  if (stop.rfind("coffee road ", 0) == 0) {
    g.at = CoffeeRoadEnd(std::stoi(stop.substr(12)));
    GroundBox b;
    if (garageDoor_ && BoxOf(*garageDoor_, b)) g.avoid.push_back(b);
    if (upgradeArea_ && BoxOf(*upgradeArea_, b)) g.avoid.push_back(b);
    return true;
  }
  if (!target) return false;
  GroundBox b;
  g.at = BoxOf(*target, b) ? b.Center() : Flat(target->transform().position());
  // These three count on entry; a gate is simply driven up to. The trigger must be copied before
  // the lines below, which reuse b for the areas to avoid.
  if (stop == "garage" || stop.rfind("place ", 0) == 0 || stop == "upgrade") {
    g.enter = true;
    g.trigger = b;
  }
  // Keep clear of the garage (it parks the plough) and the upgrade area unless heading there.
  if (stop != "garage" && garageDoor_ && BoxOf(*garageDoor_, b)) g.avoid.push_back(b);
  if (stop != "upgrade" && upgradeArea_ && BoxOf(*upgradeArea_, b)) g.avoid.push_back(b);
  return true;
}

Autoplay::Goal Autoplay::Choose() {
  Goal g;
  if (ChoosePlough(g)) return g;
  // A refused plough goal may be partly filled in, so the walking choice starts from a clean one.
  g = Goal{};
  ChooseOnFoot(g);
  return g;
}

// ---------------------------------------------------------------------------------------------
// Steering

BotControls Autoplay::Steer(const Goal& g, float dt) {
  BotControls c;
  const Vec3 me = PlayerPos();
  // The key, not the position, decides whether this is a new errand. A target that moves under the
  // same key keeps its timers and only causes a new route.
  if (g.key != goalKey_) {
    goalKey_ = g.key;
    goalSince_ = time_;
    insideSince_ = -1;
    leaving_ = false;
    way_.clear();
    // Standing in the volume already: a fresh entry is needed, so step out first.
    if (g.enter && g.trigger.Grown(kPlayerRadius).Contains(me)) leaving_ = true;
  }
  goal_ = g.key;
  const bool driving = PlayerMovement::Instance && PlayerMovement::Instance->vehicleBool;
  Vec3 target = g.at;
  float within = g.within;
  if (g.enter) {
    // insideSince_ holds the time of entry, with -1 for outside.
    bool inside = g.trigger.Grown(kPlayerRadius).Contains(me);
    if (inside && !leaving_) {
      if (insideSince_ < 0) insideSince_ = time_;
      // Inside for a while and still wanted: the entry did not count, try it again.
      if (time_ - insideSince_ > 2.5f) leaving_ = true;
    } else if (!inside) {
      insideSince_ = -1;
    }
    if (leaving_) {
      // The nearest side of the volume, and a little beyond.
      GroundBox out = g.trigger.Grown(kPlayerRadius + (driving ? 3.0f : 1.5f));
      float dl = me.x - out.minX, dr = out.maxX - me.x, dd = me.z - out.minZ, du = out.maxZ - me.z;
      float m = std::min({dl, dr, dd, du});
      Vec3 p = me;
      // The exact comparison is sound because m is a copy of one of the four values.
      if (m == dl)
        p.x = out.minX - 0.8f;
      else if (m == dr)
        p.x = out.maxX + 0.8f;
      else if (m == dd)
        p.z = out.minZ - 0.8f;
      else
        p.z = out.maxZ + 0.8f;
      if (!out.Contains(me)) {
        // The target is still the goal itself on this frame, so the player turns back at once.
        leaving_ = false;
        insideSince_ = -1;
      } else {
        target = p;
        within = 0.3f;
      }
    }
  }

  Vec3 d = target - me;
  float dist = d.Length();
  // The controls are still at their defaults here, so the stick is released. Standing still on
  // purpose must not count as being stuck.
  if (dist <= within) {
    stuckFor_ = 0;
    return c;  // standing where it should
  }

  // The way there, planned again every so often and when the target moves.
  std::vector<GroundBox> blocks = obstacles_;
  blocks.insert(blocks.end(), g.avoid.begin(), g.avoid.end());
  wayAge_ += dt;
  // Planning each frame would be wasteful, so a route is kept for up to 0.5 s unless the target
  // moves by more than that many metres.
  if (way_.empty() || Distance(wayTo_, target) > 0.5f || wayAge_ > 0.5f) {
    way_ = FindWay(me, target, blocks, driving ? kClearanceDriving : kClearanceOnFoot);
    wayTo_ = target;
    wayAge_ = 0;
  }
  // Passed waypoints are dropped, from further off when driving. The last one always stays, as it
  // is the target.
  while (way_.size() > 1 && Distance(me, way_.front()) < (driving ? 1.5f : 0.8f))
    way_.erase(way_.begin());
  Vec3 next = way_.empty() ? target : way_.front();

  // Unstick: pushing without moving for a while, step aside for a moment.
  float moved = Distance(me, lastPos_);
  lastPos_ = me;
  // A running sidestep overrides the route, and the stuck timer rests meanwhile.
  if (dodgeFor_ > 0) {
    dodgeFor_ -= dt;
    StickTowards(scene_, dodge_, 1.0f, c.x, c.y);
    return c;
  }
  // Less than 0.02 m in a frame is 1.2 m/s at 60 frames per second. Movement lowers the timer
  // gradually instead of clearing it, so a brief slip along a wall doesn't hide that the player is
  // stuck.
  if (moved < 0.02f)
    stuckFor_ += dt;
  else
    stuckFor_ = std::max(0.0f, stuckFor_ - dt);
  if (stuckFor_ > 1.5f) {
    stuckFor_ = 0;
    dodgeFor_ = 0.6f;
    Vec3 to = (next - me).Normalized();
    // The side flips every seventh of a second of game time, so repeated attempts needn't all go
    // the same way.
    float side = (static_cast<int>(time_ * 7) % 2) ? 1.0f : -1.0f;
    // Square to the heading with a little backwards: heading (0, 0, 1) with side 1 gives (-1, 0,
    // -0.3).
    dodge_ = Vec3{-to.z * side, 0, to.x * side} - to * 0.3f;
    StickTowards(scene_, dodge_, 1.0f, c.x, c.y);
    return c;
  }

  // Slow down near the end so that small zones are not overshot.
  float push = 1.0f;
  // Applies to the last leg only. At 2 m the push is 0.95, at 0.5 m it is 0.5, and it never falls
  // below 0.35, so the player keeps moving.
  if (way_.size() <= 1 && dist < 2.0f) push = 0.35f + 0.3f * dist;
  StickTowards(scene_, next - me, push, c.x, c.y);
  return c;
}

// ---------------------------------------------------------------------------------------------

BotControls Autoplay::Decide(float dt) {
  // Scanning waits for the first decision. After that the order matters: Observe refreshes the
  // counts that the report and the choice read.
  if (!scanned_) Scan();
  time_ = scene_.time();
  Observe();
  Report(false);
  BotControls c;
  if (!player_) return c;
  pressCooldown_ -= dt;

  // The upgrade view is open: buy what the balance pays for, then close it.
  PlayerMovement* pm = PlayerMovement::Instance.get();
  if (pm && pm->vehicleBool && pm->vehicleUpgradePanel && pm->vehicleUpgradePanel->activeSelf()) {
    goal_ = "upgrade the plough";
    if (pressCooldown_ > 0) return c;
    // At most one press every 0.4 s, which gives the game time to update balance and prices before
    // the next purchase is weighed.
    pressCooldown_ = 0.4f;
    for (std::size_t i = 0; i < upgradeButtons_.size(); ++i) {
      auto& b = upgradeButtons_[i];
      auto* text = upgradePrices_[i] ? upgradePrices_[i]->GetComponent<UiText>() : nullptr;
      int price = text ? ParseInt(text->text, -1) : -1;
      if (b && b->interactable && price > 0 && price <= stats_.balance) {
        c.press = b;
        return c;
      }
    }
    // Set before closing, so that ChoosePlough drops the upgrade stop and doesn't drive back into
    // the area.
    upgradeDone_ = true;
    c.press = closeButton_;
    return c;
  }

  Goal g = Choose();
  const bool driving = pm && pm->vehicleBool;
  // Compares with the previous frame, so it must come before wasDriving_ is overwritten. The pause
  // between plough trips is measured from here.
  if (wasDriving_ && !driving) lastTripEnd_ = time_;
  wasDriving_ = driving;
  return Steer(g, dt);
}

void Autoplay::Apply(Session& session, const BotControls& c) {
  // Set on each call, zero included; default controls therefore let go of the stick.
  session.SetStick(c.x, c.y);
  // A press on a button presses it, as a click on it does in the window.
  if (c.press && c.press->gameObject().activeInHierarchy()) c.press->Press();
}

// The decision is made on the state the previous frame left, and the session then advances with
// it.
void Autoplay::Step(Session& session, float dt) {
  Apply(session, Decide(dt));
  session.Step(dt);
}

std::string Autoplay::ProgressLine() const {
  char buf[256];
  // snprintf cuts an overlong line to the buffer, so a long goal name loses its end.
  std::snprintf(buf, sizeof buf,
                "t %5.0fs | tutorial step %d | balance %d | businesses open %d | served %d cups, "
                "%d kits, %d cars | gates opened %d | upgrades %d | at (%.1f, %.1f) | goal: %s",
                time_, stats_.tutorialLevel, stats_.balance, stats_.businessesOpen,
                stats_.coffeeServed, stats_.kitsHandedOver, stats_.carsSent, stats_.gatesOpened,
                stats_.upgradesBought, PlayerPos().x, PlayerPos().z, goal_.c_str());
  return buf;
}

void Autoplay::Report(bool force) {
  bool changed = stats_.tutorialLevel != lastLevel_;
  if (!force && !changed && time_ < nextReport_) return;
  lastLevel_ = stats_.tutorialLevel;
  // Moved on only when the regular report is due. A line printed for a new tutorial level doesn't
  // postpone the next regular one.
  if (time_ >= nextReport_) nextReport_ = time_ + reportEvery_;
  if (print_) print_(ProgressLine());
}

// ---------------------------------------------------------------------------------------------
// The command

int RunAutoplay(const AutoplayArgs& a) {
  // -1 stands for no limit given. Writing the test as !(x >= 0) also rejects NaN, which x < 0
  // would let through.
  if (a.seconds != -1 && (!(a.seconds >= 0) || a.seconds > 1e6)) {
    std::fprintf(stderr, "error: --seconds must be between 0 and 1000000\n");
    return 2;
  }
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (a.window && a.headless) {
    std::fprintf(stderr, "error: --window and --headless exclude each other\n");
    return 2;
  }
  if (a.window && !display)
    std::fprintf(stderr,
                 "frostpeak: no display here (DISPLAY and WAYLAND_DISPLAY are unset), so "
                 "the bot plays headless.\n");
  const bool window = display && !a.headless;

  // Never the player's own save: without --data-dir the bot starts in a new empty directory.
  std::string dataDir = a.dataDir;
  if (dataDir.empty()) {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "frostpeak-autoplay-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable, zero-terminated
    // copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
      std::fprintf(stderr, "error: cannot make a data directory from %s\n", pattern.c_str());
      return 1;
    }
    dataDir = buf.data();
  }
  std::printf("autoplay: data directory %s\n", dataDir.c_str());
  auto print = [](const std::string& line) {
    std::printf("autoplay: %s\n", line.c_str());
    std::fflush(stdout);
  };

  // The summary of a run, printed at its end in the window and headless alike.
  const std::size_t warningsBefore = Log::WarningCount();
  const int failedBefore = SaveSystem::FailedWrites();
  auto summary = [&](Session& session, const Autoplay& bot, bool saved) {
    Scene& s = session.scene();
    const AutoplayStats& st = bot.stats();
    nlohmann::json out;
    out["gameTime"] = s.time();
    out["frames"] = s.frameCount();
    out["objects"] = s.objectCount();
    out["warnings"] = Log::WarningCount() - warningsBefore;
    out["balance"] = RunBalance();
    out["tutorialLevel"] = st.tutorialLevel;
    if (auto* goals = s.FindObjectOfType<TutorialGoals>()) out["goalLine"] = goals->ShownLine();
    out["businessesOpen"] = st.businessesOpen;
    out["coffeeServed"] = st.coffeeServed;
    out["kitsHandedOver"] = st.kitsHandedOver;
    out["pilesCollected"] = st.pilesCollected;
    out["gatesOpened"] = st.gatesOpened;
    out["placesCleared"] = st.placesCleared;
    out["upgradesBought"] = st.upgradesBought;
    out["ploughTrips"] = st.ploughTrips;
    out["cableCarSwitches"] = st.cableCarSwitches;
    out["carsSent"] = st.carsSent;
    // Rounded to four decimals: 0.123456 is printed as 0.1235.
    for (auto& [path, r] : PaintCoverageByPath(s))
      out["coverage"][path] = std::round(r * 1e4) / 1e4;
    out["dataDirectory"] = Storage::DataDirectory();
    // Whether the balance above is the one on disk.
    out["saved"] = saved;
    out["savesFailed"] = SaveSystem::FailedWrites() - failedBefore;
    if (StopSignal::Requested()) out["stoppedBy"] = StopSignal::Name();
    std::printf("%s\n", out.dump(2).c_str());
    std::fflush(stdout);
  };

  // A non-zero code ends the command before a session opens on the directory.
  if (int rc = TakeDataDirectory(dataDir)) return rc;
  if (window) {
    WindowArgs w;
    w.scene = a.scene;
    w.dataDir = dataDir;
    w.seed = a.seed;
    w.benchFrames = a.benchFrames;
    // A benchmark run sets its own length and ignores the seconds. Otherwise 10 s becomes 600
    // frames, and even 0 s draws one.
    if (a.benchFrames == 0 && a.seconds >= 0) {
      w.frames = std::max(1, static_cast<int>(std::lround(a.seconds * 60)));
      w.seconds = a.seconds;
    }
    // The scene exists only once RunWindow has a session, so the bot is made at the first call
    // that brings one. The callbacks hold references to these locals, which outlive RunWindow.
    std::unique_ptr<Autoplay> bot;
    w.drive = [&](Session& session, float dt) {
      if (!bot) bot = std::make_unique<Autoplay>(session.scene(), print);
      Autoplay::Apply(session, bot->Decide(dt));
    };
    // The bench-frames run prints frame-time figures instead.
    if (a.benchFrames == 0)
      w.finish = [&](Session& session, bool saved) {
        // The run may finish before any frame was driven; the summary still needs a bot to read.
        if (!bot) bot = std::make_unique<Autoplay>(session.scene(), print);
        print(bot->ProgressLine());
        summary(session, *bot, saved);
      };
    return RunWindow(w);
  }

  Session session;
  SessionOptions o;
  o.scenePath = a.scene;
  o.dataDir = dataDir;
  o.seed = a.seed;
  std::string err;
  if (!session.Open(o, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return ExitCode::kError;
  }
  // The terminal shows the bot's progress and the game's warnings (a save that failed), as in
  // any run; the log file keeps every line.
  Autoplay bot(session.scene(), print);
  const float dt = 1.0f / 60;
  // Without a limit the run lasts 900 s, or 54000 frames. Rounding is needed because 1/60 is not
  // exact in a float.
  const long frames = std::lround((a.seconds >= 0 ? a.seconds : 900.0) / dt);
  // The stop request is checked between frames, so an interrupted run still reaches the save and
  // the summary below.
  for (long i = 0; i < frames && !StopSignal::Requested(); ++i) bot.Step(session, dt);
  // The run ends as a quit does: saved.
  const bool saved = SaveProgressNow();
  print(bot.ProgressLine());
  summary(session, bot, saved);
  return EndOfRunExitCode(saved);
}

}  // namespace fp
