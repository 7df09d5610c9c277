// What a new player should do next: one short line at the top of the screen for the tutorial's
// current step ("Buy the coffee shop", "Serve 9 coffees (3/9)", ...), and an arrow at the edge of
// the screen pointing at the step's marker while it is off screen. The texts are a table of their
// own, one row per step of the tutorial's script; the tutorial itself is only read, never moved.
//
// Once the tutorial is over (a returning player's included) the line offers what the resort
// still lacks, chosen from the scene's state when the tutorial ends and then every
// `checkInterval` seconds, in this order: a business the balance can pay for ("Buy the ski shop
// (150)"), a snowed-in road of an open business ("Clear the north road"), a plough upgrade the
// balance can pay for, cars waiting at the parking desk, then a business or an upgrade still to
// save up for (with its price), and when nothing is left, `doneText`. The texts are authored;
// building the line reuses its storage, so a steady frame allocates nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class Camera;
class TutorialManager;
class SpawnManager;
class PlayerMovement;
class UiText;
class ObjectControl;
class UpgradeManager;

// Where the edge arrow stands on a screen of w by h pixels (origin top-left, y down).
struct EdgeArrow {
  enum Side { kNone, kLeft, kRight, kTop, kBottom };
  bool shown = false;  // false while the target is on screen
  float x = 0, y = 0;  // the arrow's centre
  float angle = 0;     // direction it points, in degrees: 0 right, 90 down, 180 left, -90 up
  Side side = kNone;   // the screen edge it sits against
};

// The arrow for `target` seen by `camera`: hidden while the target projects inside the screen
// shrunk by `margin`, otherwise against the edge where the direction from the screen's centre
// towards the target leaves that rectangle. A target behind the camera is pointed at by its
// sideways and vertical offset, turned so that straight behind points down.
// `top`, when given, is the margin at the top edge instead (room for the goal line).
EdgeArrow PlaceEdgeArrow(const Camera& camera, Vec3 target, float w, float h, float margin,
                         float top = -1);

// One step's goal: its line, and what the step waits for.
struct TutorialGoal {
  enum Counter { kNoCount, kCoffees, kSkiKits };
  enum Road { kNoRoad, kCoffeeRoad, kSkiRoad };
  const char* text;     // empty: the step has nothing to say (the tutorial is over)
  Counter counter;      // the deliveries counted against `goal`, written as " (n/goal)"
  int goal;             // deliveries the step needs
  Road road;            // whose customers the step needs
  const char* blocked;  // said instead while that road's customers cannot come yet
  int marker;           // marker of the step (entry of okPrefab); -1 the step-3 zone; -2 none
};

// The goal of every step, 0 to 13 (steps outside give none).
const TutorialGoal* GoalOfStep(int step);

// A business the line may offer: its purchase zone and the words ("Buy the ski shop").
struct BusinessGoal {
  Ref<ObjectControl> zone;  // gone or sold: bought
  std::string text;
};

// A snowed-in road: its gate (hidden once ploughed), the business whose customers use it (the
// road matters once that is open) and the words ("Clear the north road").
struct RoadGoal {
  Ref<GameObject> gate;
  Ref<GameObject> business;
  std::string text;
};

class TutorialGoals : public Behaviour {
 public:
  Ref<TutorialManager> tutorial;
  Ref<SpawnManager> spawnManager;      // whether the businesses' customers may come
  Ref<PlayerMovement> playerMovement;  // on foot or driving
  Ref<GameObject> plough;              // where to go first when a road must be ploughed
  Ref<GameObject> coffeeGate;          // the gate whose ploughing sends the coffee customers
  Ref<GameObject> skiGate;             // the gate whose ploughing sends the ski customers
  Ref<GameObject> goalPanel;           // the line's background, hidden when there is no goal
  Ref<UiText> goalText;
  Ref<GameObject> arrow;  // the edge arrow: its children are drawn pointing right at the start
  float margin = 70;      // authored overlay pixels kept between the arrow and the screen's edge
  float topMargin = -1;   // the same at the top edge, under the goal line (below 0: `margin`)

  // After the tutorial.
  std::vector<BusinessGoal> businesses;  // in the order they are offered
  std::vector<RoadGoal> roads;
  Ref<UpgradeManager> upgrades;
  Ref<GameObject> upgradeArea;  // where the upgrades are bought
  std::string upgradeText;      // "Upgrade the plough"
  Ref<Transform> carQueue;      // the parking queue's head: a child there is a waiting car
  Ref<GameObject> parkingDesk;  // where the player sends it on
  std::string carsText;         // "Park the waiting cars"
  std::string doneText;         // "The resort is complete!"; empty: no line
  float checkInterval = 0.5f;   // seconds between looks at the scene's state

  // The line shown now (empty when none) and the object the arrow points at (may be null),
  // worked out from the scene as it is.
  std::string CurrentText() const;
  GameObject* CurrentTarget() const;
  // Whether the tutorial has no step left to explain.
  bool TutorialOver() const;
  // The line on screen since the last Update (empty: none shown).
  const std::string& ShownLine() const { return line_; }

  void OnStart() override;
  void Update() override;

 private:
  bool Blocked(const TutorialGoal& g) const;
  void HideTutorialObjectsUntilReset();
  void PlaceArrow(GameObject* target);
  // The tutorial step's line into `out`.
  void StepText(std::string& out) const;
  // The line after the tutorial into `out`, and what it points at.
  GameObject* ResortGoal(std::string& out) const;
  GameObject* RoadTarget(const Ref<GameObject>& gate) const;

  std::string line_;              // the line being shown
  Ref<GameObject> resortTarget_;  // the resort goal's object, from the last look
  float checkLeft_ = 0;
  bool wasOver_ = false;

  std::vector<Vec3> arrowShape_;  // the arrow's children, pointing right, around its centre
  bool firstFrame_ = true;
};

}  // namespace fp
