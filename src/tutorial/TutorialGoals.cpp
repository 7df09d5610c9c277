#include "tutorial/TutorialGoals.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/MoneyManager.h"
#include "core/ObjectControl.h"
#include "customers/SpawnManager.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/Ui.h"
#include "player/PlayerMovement.h"
#include "snow/UpgradeManager.h"
#include "tutorial/TutorialManager.h"

namespace fp {

namespace {

using G = TutorialGoal;

// One row per step of the tutorial's script, in step order.
const TutorialGoal kGoals[TutorialManager::kLastStep + 1] = {
    /* 0 */ {"Walk to the orange marker", G::kNoCount, 0, G::kNoRoad, "", 0},
    /* 1 */ {"Walk on to the next marker", G::kNoCount, 0, G::kNoRoad, "", 1},
    /* 2 */ {"Step onto the orange pad", G::kNoCount, 0, G::kNoRoad, "", -1},
    /* 3 */ {"Head for the coffee shop's plot", G::kNoCount, 0, G::kNoRoad, "", 2},
    /* 4 */ {"Buy the coffee shop", G::kNoCount, 0, G::kNoRoad, "", 3},
    /* 5 */ {"Make coffee at the machine", G::kNoCount, 0, G::kNoRoad, "", 4},
    /* 6 */
    {"Serve 9 coffees", G::kCoffees, 9, G::kCoffeeRoad, "Clear the coffee road with the plough", 5},
    /* 7 */ {"Buy the ski-kit shop", G::kNoCount, 0, G::kNoRoad, "", 6},
    /* 8 */
    {"Hand out 2 ski kits", G::kSkiKits, 2, G::kSkiRoad, "Clear the ski road with the plough", 7},
    /* 9 */ {"Check on the ski queue", G::kNoCount, 0, G::kNoRoad, "", 8},
    /* 10 */ {"Buy the igloo", G::kNoCount, 0, G::kNoRoad, "", 9},
    /* 11 */ {"Visit the parking lot", G::kNoCount, 0, G::kNoRoad, "", 10},
    /* 12 */ {"Go to the cable car", G::kNoCount, 0, G::kNoRoad, "", 11},
    /* 13 */ {"", G::kNoCount, 0, G::kNoRoad, "", -2},
};

// Set, and active together with all its parents; an object under a hidden parent does not count.
bool Present(const Ref<GameObject>& o) {
  return o && o->activeInHierarchy();
}

void Hide(const Ref<GameObject>& o) {
  if (o) o->SetActive(false);
}

// Appends a number without allocating while `out` has room.
void AppendNumber(std::string& out, int n) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// "text (price)".
void WithPrice(std::string& out, const std::string& text, int price) {
  out.assign(text);
  out += " (";
  AppendNumber(out, price);
  out += ')';
}

int Balance() {
  return MoneyManager::Instance ? MoneyManager::Instance->MONEY : 0;
}

// What is still to pay for a business; -1 once bought (its zone sold or gone).
int PriceLeft(const BusinessGoal& b) {
  if (!b.zone || b.zone->objectSell || !b.zone->gameObject().activeInHierarchy()) return -1;
  return b.zone->sellPrice;
}

// The cheaper of the plough's next purchases; -1 when both tracks are at the top.
int NextUpgradePrice(const UpgradeManager& u) {
  const int a = u.NextSpeedPrice(), b = u.NextScalePrice();
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}

}  // namespace

const TutorialGoal* GoalOfStep(int step) {
  if (step < 0 || step > TutorialManager::kLastStep) return nullptr;
  return &kGoals[step];
}

EdgeArrow PlaceEdgeArrow(const Camera& camera, Vec3 target, float w, float h, float margin,
                         float top) {
  EdgeArrow a;
  if (top < 0) top = margin;
  // The rectangle the arrow keeps to, and its centre.
  const float cx = w * 0.5f, cy = (top + h - margin) * 0.5f;
  const float halfW = std::max(1.0f, cx - margin),
              halfH = std::max(1.0f, (h - margin - top) * 0.5f);
  float dx = 0, dy = 0;
  float sx, sy;
  if (camera.WorldToScreen(target, w, h, sx, sy)) {
    dx = sx - cx;
    dy = sy - cy;
    if (std::abs(dx) <= halfW && std::abs(dy) <= halfH) return a;  // on screen
  } else {
    // Behind the camera: the offset across the view tells the way; straight behind is down.
    const Transform& t = camera.transform();
    const Vec3 local = t.rotation().Conjugate().Rotate(target - t.position());
    dx = local.x;
    dy = -local.y;
    if (std::abs(dx) < 1e-4f && std::abs(dy) < 1e-4f) dy = 1;
    if (dy < 0) dy = -dy;  // above and behind still means turning round
  }
  const float kx = dx != 0 ? halfW / std::abs(dx) : INFINITY;
  const float ky = dy != 0 ? halfH / std::abs(dy) : INFINITY;
  const float k = std::min(kx, ky);
  a.shown = true;
  a.x = cx + dx * k;
  a.y = cy + dy * k;
  a.angle = std::atan2(dy, dx) / kDeg2Rad;
  if (kx <= ky)
    a.side = dx < 0 ? EdgeArrow::kLeft : EdgeArrow::kRight;
  else
    a.side = dy < 0 ? EdgeArrow::kTop : EdgeArrow::kBottom;
  return a;
}

// A road is blocked only while its gate still stands and the spawn manager has not let its
// customers come. Without a spawn manager the gate alone decides.
bool TutorialGoals::Blocked(const TutorialGoal& g) const {
  // A returning player finds the shop standing but its customers wait behind a snowed-in gate.
  switch (g.road) {
    case G::kCoffeeRoad:
      return Present(coffeeGate) && !(spawnManager && spawnManager->coffeController);
    case G::kSkiRoad:
      return Present(skiGate) && !(spawnManager && spawnManager->skiController);
    case G::kNoRoad:
      break;
  }
  return false;
}

bool TutorialGoals::TutorialOver() const {
  if (!tutorial) return false;
  const TutorialGoal* g = GoalOfStep(tutorial->level);
  return !g || !*g->text;
}

void TutorialGoals::StepText(std::string& out) const {
  out.clear();
  if (!tutorial) return;
  const TutorialGoal* g = GoalOfStep(tutorial->level);
  if (!g || !*g->text) return;
  if (Blocked(*g)) {
    out.assign(g->blocked);
    return;
  }
  out.assign(g->text);
  if (g->counter != G::kNoCount) {
    int n = g->counter == G::kCoffees ? tutorial->coffeAnimControl : tutorial->snoweAnimControl;
    out += " (";
    AppendNumber(out, std::clamp(n, 0, g->goal));
    out += '/';
    AppendNumber(out, g->goal);
    out += ')';
  }
}

GameObject* TutorialGoals::RoadTarget(const Ref<GameObject>& gate) const {
  // On foot the way to a road starts at the plough.
  const bool driving = playerMovement && playerMovement->vehicleBool;
  return driving || !plough ? gate.get() : plough.get();
}

GameObject* TutorialGoals::ResortGoal(std::string& out) const {
  out.clear();
  const int balance = Balance();
  for (const BusinessGoal& b : businesses) {
    const int price = PriceLeft(b);
    if (price >= 0 && price <= balance) {
      WithPrice(out, b.text, price);
      return &b.zone->gameObject();
    }
  }
  for (const RoadGoal& r : roads)
    if (Present(r.gate) && Present(r.business)) {
      out.assign(r.text);
      return RoadTarget(r.gate);
    }
  const int upgrade = upgrades ? NextUpgradePrice(*upgrades) : -1;
  if (upgrade >= 0 && upgrade <= balance) {
    WithPrice(out, upgradeText, upgrade);
    return upgradeArea.get();
  }
  if (carQueue && carQueue->childCount() > 0 && !carsText.empty()) {
    out.assign(carsText);
    return parkingDesk.get();
  }
  for (const BusinessGoal& b : businesses)
    if (const int price = PriceLeft(b); price >= 0) {
      WithPrice(out, b.text, price);
      return &b.zone->gameObject();
    }
  if (upgrade >= 0) {
    WithPrice(out, upgradeText, upgrade);
    return upgradeArea.get();
  }
  out.assign(doneText);
  return nullptr;
}

std::string TutorialGoals::CurrentText() const {
  std::string s;
  if (TutorialOver())
    ResortGoal(s);
  else
    StepText(s);
  return s;
}

GameObject* TutorialGoals::CurrentTarget() const {
  if (!tutorial) return nullptr;
  if (TutorialOver()) {
    std::string unused;
    return ResortGoal(unused);
  }
  const TutorialGoal* g = GoalOfStep(tutorial->level);
  if (!g) return nullptr;
  if (Blocked(*g)) return RoadTarget(g->road == G::kCoffeeRoad ? coffeeGate : skiGate);
  Ref<GameObject> o;
  if (g->marker == -1) {
    o = tutorial->level3Trigger;
  } else if (g->marker >= 0 && static_cast<std::size_t>(g->marker) < tutorial->okPrefab.size()) {
    o = tutorial->okPrefab[static_cast<std::size_t>(g->marker)];
  }
  // A marker that the step has not shown yet (it waits first) is not pointed at.
  return Present(o) ? o.get() : nullptr;
}

void TutorialGoals::OnStart() {
  line_.reserve(128);
  if (arrow)
    for (Transform* c : arrow->transform().children()) arrowShape_.push_back(c->localPosition());
}

// Before the tutorial's own start-up reset (0.2 s in) hides its markers, views and areas, they
// stand as authored; hiding them before the first frame is drawn keeps the screen from showing
// every step at once. The reset and the replayed step then run exactly as before.
void TutorialGoals::HideTutorialObjectsUntilReset() {
  TutorialManager& t = *tutorial;
  for (const auto* o : {&t.coffe1, &t.snowBoard1, &t.igloo1, &t.parking, &t.coffe1Camera,
                        &t.snow1Camera, &t.handObject, &t.level2Outline, &t.level3Trigger})
    Hide(*o);
  for (const auto& c : t.tutorialCameras) Hide(c);
  for (const auto& m : t.okPrefab) Hide(m);
}

void TutorialGoals::Update() {
  if (firstFrame_) {
    firstFrame_ = false;
    if (tutorial && time() < 0.2f) HideTutorialObjectsUntilReset();
  }
  GameObject* target = nullptr;
  const bool over = TutorialOver();
  if (over) {
    // The resort's state is looked at when the tutorial ends and then now and again.
    checkLeft_ -= deltaTime();
    if (!wasOver_ || checkLeft_ <= 0) {
      checkLeft_ = checkInterval;
      GameObject* o = ResortGoal(line_);
      resortTarget_ = o ? o->ref() : Ref<GameObject>{};
    }
    target = resortTarget_.get();
  } else {
    StepText(line_);
    target = CurrentTarget();
  }
  wasOver_ = over;
  if (goalText && goalText->text != line_) goalText->text.assign(line_);
  if (goalPanel && goalPanel->activeSelf() == line_.empty()) goalPanel->SetActive(!line_.empty());
  PlaceArrow(target);
}

void TutorialGoals::PlaceArrow(GameObject* target) {
  if (!arrow) return;
  EdgeArrow a;
  Camera* cam = Camera::main(scene());
  bool otherView = false;  // a scripted view has the screen: the follow camera's edge means little
  for (Camera* c : Camera::all(scene()))
    if (c != cam && c->isActiveAndEnabled()) otherView = true;
  // The overlay is authored in pixels of its own, drawn at the screen's scale.
  const float k = Screen::uiScale();
  if (target && cam && !otherView)
    a = PlaceEdgeArrow(*cam, target->transform().position(), static_cast<float>(Screen::width()),
                       static_cast<float>(Screen::height()), margin * k,
                       topMargin < 0 ? -1.0f : topMargin * k);
  if (arrow->activeSelf() != a.shown) arrow->SetActive(a.shown);
  if (!a.shown) return;
  arrow->transform().SetPosition(Vec3{a.x / k, a.y / k, 0});
  const float r = a.angle * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  const auto& kids = arrow->transform().children();
  for (std::size_t i = 0; i < kids.size() && i < arrowShape_.size(); ++i) {
    const Vec3 p = arrowShape_[i];
    kids[i]->SetLocalPosition(Vec3{p.x * c - p.y * s, p.x * s + p.y * c, 0});
  }
}

FP_REGISTER_TYPE(TutorialGoals) {
  t.Field("tutorial", &TutorialGoals::tutorial);
  t.Field("spawnManager", &TutorialGoals::spawnManager);
  t.Field("playerMovement", &TutorialGoals::playerMovement);
  t.Field("plough", &TutorialGoals::plough);
  t.Field("coffeeGate", &TutorialGoals::coffeeGate);
  t.Field("skiGate", &TutorialGoals::skiGate);
  t.Field("goalPanel", &TutorialGoals::goalPanel);
  t.Field("goalText", &TutorialGoals::goalText);
  t.Field("arrow", &TutorialGoals::arrow);
  t.Field("margin", &TutorialGoals::margin);
  t.Field("topMargin", &TutorialGoals::topMargin);
  t.Records("businesses", &TutorialGoals::businesses, [](FieldBuilder<BusinessGoal>& r) {
    r.Field("zone", &BusinessGoal::zone);
    r.Field("text", &BusinessGoal::text);
  });
  t.Records("roads", &TutorialGoals::roads, [](FieldBuilder<RoadGoal>& r) {
    r.Field("gate", &RoadGoal::gate);
    r.Field("business", &RoadGoal::business);
    r.Field("text", &RoadGoal::text);
  });
  t.Field("upgrades", &TutorialGoals::upgrades);
  t.Field("upgradeArea", &TutorialGoals::upgradeArea);
  t.Field("upgradeText", &TutorialGoals::upgradeText);
  t.Field("carQueue", &TutorialGoals::carQueue);
  t.Field("parkingDesk", &TutorialGoals::parkingDesk);
  t.Field("carsText", &TutorialGoals::carsText);
  t.Field("doneText", &TutorialGoals::doneText);
  t.Field("checkInterval", &TutorialGoals::checkInterval);
  // The goal line needs the tutorial and a label, the edge arrow something to draw.
  t.Check([](const TutorialGoals& goals, const SceneCheckContext& ctx, Warnings& out) {
    if (!goals.tutorial)
      out.push_back(ctx.path() + ": TutorialGoals.tutorial is not set; no goal is shown");
    if (!goals.goalText)
      out.push_back(ctx.path() + ": TutorialGoals.goalText is not set; no goal is shown");
    if (goals.arrow && goals.arrow->transform().childCount() == 0)
      out.push_back(ctx.path() +
                    ": TutorialGoals.arrow has no children; the edge arrow draws nothing");
  });
}

}  // namespace fp
