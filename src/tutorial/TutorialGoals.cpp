#include "tutorial/TutorialGoals.h"

#include <algorithm>
#include <cmath>

#include "customers/SpawnManager.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/Ui.h"
#include "player/PlayerMovement.h"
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

bool Present(const Ref<GameObject>& o) {
  return o && o->activeInHierarchy();
}

void Hide(const Ref<GameObject>& o) {
  if (o) o->SetActive(false);
}

}  // namespace

const TutorialGoal* GoalOfStep(int step) {
  if (step < 0 || step > TutorialManager::kLastStep) return nullptr;
  return &kGoals[step];
}

EdgeArrow PlaceEdgeArrow(const Camera& camera, Vec3 target, float w, float h, float margin) {
  EdgeArrow a;
  const float cx = w * 0.5f, cy = h * 0.5f;
  const float halfW = std::max(1.0f, cx - margin), halfH = std::max(1.0f, cy - margin);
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

std::string TutorialGoals::CurrentText() const {
  if (!tutorial) return {};
  const TutorialGoal* g = GoalOfStep(tutorial->level);
  if (!g || !*g->text) return {};
  if (Blocked(*g)) return g->blocked;
  std::string s = g->text;
  if (g->counter != G::kNoCount) {
    int n = g->counter == G::kCoffees ? tutorial->coffeAnimControl : tutorial->snoweAnimControl;
    n = std::clamp(n, 0, g->goal);
    s += " (" + std::to_string(n) + "/" + std::to_string(g->goal) + ")";
  }
  return s;
}

GameObject* TutorialGoals::CurrentTarget() const {
  if (!tutorial) return nullptr;
  const TutorialGoal* g = GoalOfStep(tutorial->level);
  if (!g) return nullptr;
  if (Blocked(*g)) {
    const bool driving = playerMovement && playerMovement->vehicleBool;
    const Ref<GameObject>& gate = g->road == G::kCoffeeRoad ? coffeeGate : skiGate;
    return driving || !plough ? gate.get() : plough.get();
  }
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
  const std::string text = CurrentText();
  if (goalText) goalText->text = text;
  if (goalPanel && goalPanel->activeSelf() == text.empty()) goalPanel->SetActive(!text.empty());
  PlaceArrow();
}

void TutorialGoals::PlaceArrow() {
  if (!arrow) return;
  EdgeArrow a;
  GameObject* target = CurrentTarget();
  Camera* cam = Camera::main(scene());
  bool otherView = false;  // a scripted view has the screen: the follow camera's edge means little
  for (Camera* c : Camera::all(scene()))
    if (c != cam && c->isActiveAndEnabled()) otherView = true;
  // The overlay is authored in pixels of its own, drawn at the screen's scale.
  const float k = Screen::uiScale();
  if (target && cam && !otherView)
    a = PlaceEdgeArrow(*cam, target->transform().position(), static_cast<float>(Screen::width()),
                       static_cast<float>(Screen::height()), margin * k);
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
