// The autoplay bot: plays the resort through the player's controls only. Every frame it looks at
// the scene the way a player looks at the screen (where things stand, what is shown, the balance,
// the tutorial's step, which purchase zones are still there), picks a goal and steers the
// joystick towards it around the buildings; on the upgrade view it presses buttons. It never
// calls a game operation and never writes a game field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"

namespace fp {

class Scene;
class Session;
class UiButton;
class UpgradeManager;

// What the bot does with the controls in the coming frame.
struct BotControls {
  float x = 0, y = 0;   // the joystick, -1..1 each
  Ref<UiButton> press;  // an on-screen button pressed in this frame, if any
};

// A flat rectangle on the ground (x, z), for obstacles and trigger volumes.
struct GroundBox {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  GroundBox Grown(float by) const { return {minX - by, minZ - by, maxX + by, maxZ + by}; }
  bool Contains(Vec3 p) const { return p.x > minX && p.x < maxX && p.z > minZ && p.z < maxZ; }
  Vec3 Center() const { return {(minX + maxX) * 0.5f, 0, (minZ + maxZ) * 0.5f}; }
};

// True when the segment a-b on the ground passes through the open box.
bool SegmentCrossesBox(Vec3 a, Vec3 b, const GroundBox& box);

// The shortest way from `from` to `to` on open ground: corner points of the obstacles (grown by
// `clearance`) joined where nothing stands between them. The result ends with `to`; an obstacle
// that holds `from` or `to` itself is ignored.
std::vector<Vec3> FindWay(Vec3 from, Vec3 to, const std::vector<GroundBox>& obstacles,
                          float clearance);

// The stick values that walk a character towards `dir` (on the ground) as the camera shows it:
// forward is up on the stick, the camera's right is right. Scaled by `push`.
void StickTowards(Scene& scene, Vec3 dir, float push, float& x, float& y);

struct AutoplayStats {
  int tutorialLevel = 0;
  int balance = 0;
  int businessesOpen = 0;  // purchase zones bought
  int coffeeServed = 0, kitsHandedOver = 0, pilesCollected = 0;
  int gatesOpened = 0, placesCleared = 0, upgradesBought = 0, ploughTrips = 0;
  int cableCarSwitches = 0, carsSent = 0;
};

class Autoplay {
 public:
  // `print` receives the progress lines (none when empty); `reportEvery` is in game seconds.
  explicit Autoplay(Scene& scene, std::function<void(const std::string&)> print = {},
                    float reportEvery = 30);

  // Looks at the scene and decides the controls for the coming frame of `dt` seconds.
  BotControls Decide(float dt);
  // Hands the controls to the session the way the runners hand over the player's input.
  static void Apply(Session& session, const BotControls& c);
  // One frame headless: decide, feed the inputs, step the session.
  void Step(Session& session, float dt);

  const AutoplayStats& stats() const { return stats_; }
  const std::string& goal() const { return goal_; }
  // "t 90s | tutorial step 6 | balance 25 | open: coffee | goal ..."
  std::string ProgressLine() const;

 private:
  struct Goal {
    std::string key;  // identity: the same goal on consecutive frames keeps its state
    Vec3 at{};        // where to stand
    float within = 0.6f;
    bool enter = false;            // the goal acts when its trigger is entered afresh
    GroundBox trigger{};           // for `enter` goals: the volume that must be entered
    std::vector<GroundBox> avoid;  // extra volumes to keep out of on the way
  };

  void Scan();
  void Observe();
  Goal Choose();
  bool ChooseOnFoot(Goal& g);
  bool ChoosePlough(Goal& g);
  BotControls Steer(const Goal& g, float dt);
  void Report(bool force);

  Vec3 PlayerPos() const;

  Scene& scene_;
  std::function<void(const std::string&)> print_;
  float reportEvery_;
  float nextReport_ = 0;
  float time_ = 0;
  int lastLevel_ = -1;

  // What the bot found in the scene when it started (references test false once removed).
  Ref<GameObject> player_, plough_, garageDoor_, upgradeArea_, switch_, desk_;
  Ref<GameObject> machine_, kitStack_;
  struct Zone {
    Ref<GameObject> object;
    int level = 0;
    bool onEnter = true;  // fires on entering (the staying kind fires while standing)
  };
  std::vector<Zone> tutorialZones_;
  std::vector<Ref<GameObject>> purchaseZones_, tables_, piles_, shopSlots_, cableSlots_, gates_,
      places_, queueHead_;
  std::vector<Ref<UiButton>> upgradeButtons_;
  std::vector<Ref<GameObject>> upgradePrices_;
  Ref<UiButton> closeButton_;
  Ref<UpgradeManager> upgrades_;
  std::vector<GroundBox> obstacles_;
  bool scanned_ = false;

  // Goal state.
  std::string goal_;
  std::string goalKey_;
  float goalSince_ = 0, insideSince_ = -1;
  bool leaving_ = false;  // stepping out of the trigger before entering it again
  std::vector<Vec3> way_;
  Vec3 wayTo_{};
  float wayAge_ = 0;
  Vec3 lastPos_{};
  float stuckFor_ = 0, dodgeFor_ = 0;
  Vec3 dodge_{};
  float pressCooldown_ = 0;

  // The plough: the stops of the current trip, in order.
  std::vector<std::string> tripStops_;
  bool upgradeDone_ = false;
  float lastTripEnd_ = 0;
  bool wasDriving_ = false;

  // Counters for the progress lines and tests.
  AutoplayStats stats_;
  std::vector<int> lastPieces_;
  std::vector<bool> lastSent_;
  int lastCups_ = 0, lastKits_ = 0;
  int liveGates_ = 0, clearedPlaces_ = 0;
  bool switchOn_ = false;
};

struct AutoplayArgs {
  std::string scene, dataDir;
  std::uint64_t seed = 1;
  double seconds = -1;  // game time to play; headless 900 unless given, a window until closed
  bool headless = false, window = false;
  int benchFrames = 0;  // window: report frame times after this many frames
};

// The `frostpeak autoplay` command.
int RunAutoplay(const AutoplayArgs& args);

}  // namespace fp
