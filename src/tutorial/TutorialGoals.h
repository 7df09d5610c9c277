// What a new player should do next: one short line at the top of the screen for the tutorial's
// current step ("Buy the coffee shop", "Serve 9 coffees (3/9)", ...), and an arrow at the edge of
// the screen pointing at the step's marker while it is off screen. The texts are a table of their
// own, one row per step of the tutorial's script; the tutorial itself is only read, never moved.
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
EdgeArrow PlaceEdgeArrow(const Camera& camera, Vec3 target, float w, float h, float margin);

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

  // The line shown now (empty when none) and the object the arrow points at (may be null).
  std::string CurrentText() const;
  GameObject* CurrentTarget() const;

  void OnStart() override;
  void Update() override;

 private:
  bool Blocked(const TutorialGoal& g) const;
  void HideTutorialObjectsUntilReset();
  void PlaceArrow();

  std::vector<Vec3> arrowShape_;  // the arrow's children, pointing right, around its centre
  bool firstFrame_ = true;
};

}  // namespace fp
