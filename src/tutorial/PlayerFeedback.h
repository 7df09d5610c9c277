// Small signs that something happened: a floating "+15" over a money pile when a customer pays,
// a burst of sparkles when a business opens, "MAX" over a tray that holds all it can, and the
// first hint beside the player until they first move.
// They only watch the game; nothing here changes money, businesses or cups.
#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class CoffeStack;
class MoneyManager;
class ParticleSystem;
class UiText;

// Watches money piles: when pieces land in one, a label copied from `popupPrefab` rises from the
// pile showing the coins that came in ("+15"), fading as it goes. Watches the wallet too: coins
// the player collects (a pile walked into, snow sold at the garage) rise the same way over the
// player, gathered over `gatherTime` ("+40").
class MoneyPopups : public Behaviour {
 public:
  std::vector<Ref<GameObject>> piles;  // objects carrying MoneyStack
  Ref<GameObject> popupPrefab;         // a world-space UiText
  Ref<MoneyManager> wallet;            // whose balance rises when the player collects
  Ref<Transform> player;               // where collected coins are shown
  int coinsPerPiece = 5;               // what one piece is worth when collected
  float gatherTime = 0.5f;  // pieces of one payment land 0.2 s apart: count them together
  float rise = 2.0f;        // how far the label rises, in metres
  float duration = 1.2f;    // seconds the label lives
  float height = 2.2f;      // where it starts above the pile

  void OnStart() override;
  void Update() override;

 private:
  void Pop(Vec3 at, int coins);
  struct Watch {
    std::size_t pieces = 0;  // pieces seen in the pile
    int coins = 0;           // coins gathered for the popup not shown yet
    float wait = 0;          // seconds until it is shown
  };
  // Counts a rise of `coins` into `w`, and says when its popup is due.
  bool Gather(Watch& w, int coins);
  std::vector<Watch> watch_;
  Watch collected_;  // the wallet's: `pieces` holds the last balance seen
  bool walletSeen_ = false;
};

// Plays `burst` over each business of `businesses` on the frame it opens (is shown while the
// game runs; businesses shown at start-up, bought earlier, stay quiet).
class OpeningBurst : public Behaviour {
 public:
  std::vector<Ref<GameObject>> businesses;
  Ref<ParticleSystem> burst;
  float burstTime = 0.5f;  // seconds the burst emits
  Vec3 offset{0, 2, 0};    // from the business's position

  void Update() override;

 private:
  Task StopBurst(float after);
  std::vector<bool> shown_;
  bool started_ = false;
};

// Shows `badge` while the coffee machine's tray holds `max` cups.
class TrayFullBadge : public Behaviour {
 public:
  Ref<CoffeStack> coffeStack;
  Ref<GameObject> badge;
  int max = 3;

  void Update() override;
};

// The first hint ("Press and drag to walk"): shown from the frame the tutorial shows `cue` until
// the player first moves `moved` metres, and kept beside the player on screen: to the player's
// right where the screen has room for it, else to the left, else below. `hint` is an overlay
// element anchored at the screen's top-left.
class FirstMoveHint : public Behaviour {
 public:
  Ref<GameObject> cue;      // the tutorial's sign that the hint is due
  Ref<GameObject> hint;     // the hint's panel on the overlay
  Ref<Transform> player;    // whom it stands beside
  Vec3 body{0, -1.75f, 0};  // from the player's position to the middle of the body
  float gap = 45;           // authored pixels from the body's middle to the hint's near edge
  float moved = 0.3f;       // metres the player walks before the hint is done

  void Update() override;

 private:
  void Place(GameObject& panel);
  bool cued_ = false, done_ = false;
  Vec3 start_{};
};

}  // namespace fp
