/*
 * Derives player feedback by polling: each Update compares the game's present state with what it
 * remembered from earlier frames and acts on the difference. MoneyPopups turns growth in piles and
 * wallet into coins, lets Gather collect them for a moment and has Pop show the sum. OpeningBurst
 * looks for businesses that go from hidden to shown, and FirstMoveHint for distance from a stored
 * start point. The first look at piles, wallet or businesses only sets a baseline, so restored
 * state sets off no effect.
 */
#include "tutorial/PlayerFeedback.h"

#include <algorithm>

#include "core/MoneyManager.h"
#include "core/MoneyStack.h"
#include "customers/CoffeStack.h"
#include "platform/Graphics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/Ui.h"

namespace fp {

namespace {

// A missing pile or one without a MoneyStack counts as 0 pieces, so it reads as no payment.
std::size_t PiecesIn(const Ref<GameObject>& pile) {
  MoneyStack* stack = pile ? pile->GetComponent<MoneyStack>() : nullptr;
  return stack ? stack->moneyStackObject.size() : 0;
}

}  // namespace

void MoneyPopups::OnStart() {
  // Pieces already lying in a pile become the baseline and are not announced. Update comes back
  // here when the number of piles changes, which also drops coins still being gathered.
  watch_.assign(piles.size(), Watch{});
  for (std::size_t i = 0; i < piles.size(); ++i) watch_[i].pieces = PiecesIn(piles[i]);
}

bool MoneyPopups::Gather(Watch& w, int coins) {
  if (coins > 0) {
    // Only the first coins start the wait; later ones join without extending it. With 0.5 s,
    // pieces worth 5 landing at 0, 0.2 and 0.4 s give a single "+15". Once this returns true the
    // caller must zero `coins`, or the popup is due again on the next frame.
    if (w.coins == 0) w.wait = gatherTime;
    w.coins += coins;
  }
  if (w.coins == 0) return false;
  w.wait -= deltaTime();
  return w.wait <= 0;
}

void MoneyPopups::Update() {
  if (watch_.size() != piles.size()) OnStart();
  for (std::size_t i = 0; i < piles.size(); ++i) {
    Watch& w = watch_[i];
    const std::size_t now = PiecesIn(piles[i]);
    // Collection empties the list; only growth is a payment.
    const int paid = now > w.pieces ? static_cast<int>(now - w.pieces) * coinsPerPiece : 0;
    // Stored before the `continue`, so a piece is counted once even while its popup waits. Going
    // from 4 to 7 pieces at 5 coins each gives 15.
    w.pieces = now;
    if (!Gather(w, paid)) continue;
    if (piles[i]) Pop(piles[i]->transform().position(), w.coins);
    w.coins = 0;
  }
  // The balance rises only when the player collects; it falls when they buy.
  if (!wallet) return;
  // A negative balance is raised to 0 first, as the unsigned conversion would make it huge.
  const auto balance = static_cast<std::size_t>(std::max(0, wallet->MONEY));
  if (!walletSeen_) {
    walletSeen_ = true;
    collected_.pieces = balance;
  }
  const int gained =
      balance > collected_.pieces ? static_cast<int>(balance - collected_.pieces) : 0;
  // Follows falls as well as rises: after a purchase takes 100 down to 60, a rise to 70 shows
  // "+10".
  collected_.pieces = balance;
  if (!Gather(collected_, gained)) return;
  if (player) Pop(player->position(), collected_.coins);
  collected_.coins = 0;
}

void MoneyPopups::Pop(Vec3 at, int coins) {
  if (!popupPrefab) return;
  const Vec3 start = at + Vec3{0, height, 0};
  GameObject& popup = scene().Instantiate(*popupPrefab);
  popup.transform().SetPosition(start);
  if (auto* text = popup.GetComponent<UiText>()) text->text = "+" + std::to_string(coins);
  Ref<GameObject> p = popup.ref();
  const Color from = popup.GetComponent<UiText>() ? popup.GetComponent<UiText>()->color : Color{};
  // Copied because the tween's callback captures values and not `this`, so it doesn't depend on
  // this object living on.
  const float up = rise;
  scene()
      .tweens()
      .Value(popup, duration,
             [p, start, from, up](float f) {
               if (!p) return;
               // `f` is the tween's progress: at 0.5, with a rise of 2, the label is 1 m up and at
               // half its starting alpha.
               p->transform().SetPosition(start + Vec3{0, up * f, 0});
               if (auto* text = p->GetComponent<UiText>()) {
                 Color c = from;
                 c.a = from.a * (1 - f);
                 text->color = c;
               }
             })
      .SetEase(Ease::Linear);
  scene().Destroy(popup, duration);
}

void OpeningBurst::Update() {
  if (!started_) {
    // The first frame sees what start-up restored: those businesses opened in an earlier game.
    started_ = true;
    shown_.clear();
    for (const auto& b : businesses) shown_.push_back(b && b->activeInHierarchy());
    return;
  }
  // Bounded by both lists: a business added after the first frame has no remembered state and is
  // passed over.
  for (std::size_t i = 0; i < businesses.size() && i < shown_.size(); ++i) {
    const bool now = businesses[i] && businesses[i]->activeInHierarchy();
    if (now && !shown_[i] && burst) {
      burst->transform().SetPosition(businesses[i]->transform().position() + offset);
      burst->Play();
      StartTask(StopBurst(burstTime));
    }
    // Updated in both directions, so a business hidden and shown again bursts again.
    shown_[i] = now;
  }
}

Task OpeningBurst::StopBurst(float after) {
  co_await Wait(after);
  // Tested again, as the effect may have gone during the wait.
  if (burst) burst->Stop();
}

void TrayFullBadge::Update() {
  if (!badge) return;
  // A missing coffeStack counts as not full, so the badge is hidden.
  const bool full = coffeStack && coffeStack->level >= max;
  if (badge->activeSelf() != full) badge->SetActive(full);
}

void FirstMoveHint::Update() {
  if (!hint || !player) return;
  // `done_` keeps the hint from coming back while `cue` stays active after the first move.
  if (!cued_ && !done_ && cue && cue->activeInHierarchy()) {
    cued_ = true;
    start_ = player->position();
  }
  Vec3 walked = player->position() - start_;
  walked.y = 0;  // settling on the ground is no move
  // Straight distance from where the player stood at the cue, not length of path: walking out and
  // back within `moved` doesn't end the hint.
  if (cued_ && walked.Length() > moved) {
    cued_ = false;
    done_ = true;
  }
  if (hint->activeSelf() != cued_) hint->SetActive(cued_);
  if (cued_) Place(*hint);
}

void FirstMoveHint::Place(GameObject& panel) {
  // The view on screen: a scripted view while one is active, else the follow camera.
  Camera* cam = Camera::main(scene());
  for (Camera* c : Camera::all(scene()))
    if (c != cam && c->isActiveAndEnabled()) cam = c;
  const auto* canvas = panel.GetComponent<Canvas>();
  if (!cam || !canvas) return;
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  float px, py;
  // With no screen point for the body, the panel stays where it was.
  if (!cam->WorldToScreen(player->position() + body, w, h, px, py)) return;
  // In the overlay's authored pixels from here on.
  const float k = Screen::uiScale();
  px /= k;
  py /= k;
  const float sw = w / k, sh = h / k, edge = 8;
  const float hw = canvas->size.x / 2, hh = canvas->size.y / 2;
  Vec3 at{px + gap + hw, py, 0};  // right of the player
  // Example with a width of 400, half-width 100 and gap 45: at px 300 the right side would reach
  // 545, past 392, so the centre goes left to 155. At px 150 the right side reaches 395 and the
  // left one -95, so the panel goes below.
  if (at.x + hw > sw - edge) {
    at.x = px - gap - hw;                                       // left of the player
    if (at.x - hw < edge) at = Vec3{px, py + 2 * gap + hh, 0};  // below the player's feet
  }
  // std::clamp needs its upper bound not to be under the lower one; on a screen too short for the
  // panel both become hh + edge, which keeps its top in view.
  at.y = std::clamp(at.y, hh + edge, std::max(hh + edge, sh - hh - edge));
  panel.transform().SetPosition(at);
}

FP_REGISTER_TYPE(MoneyPopups) {
  t.Field("piles", &MoneyPopups::piles);
  t.Field("popupPrefab", &MoneyPopups::popupPrefab);
  t.Field("wallet", &MoneyPopups::wallet);
  t.Field("player", &MoneyPopups::player);
  t.Field("coinsPerPiece", &MoneyPopups::coinsPerPiece);
  t.Field("gatherTime", &MoneyPopups::gatherTime);
  t.Field("rise", &MoneyPopups::rise);
  t.Field("duration", &MoneyPopups::duration);
  t.Field("height", &MoneyPopups::height);
  // The "+15" needs piles that are piles and a label to copy.
  t.Check([](const MoneyPopups& popups, const SceneCheckContext& ctx, Warnings& out) {
    // An empty slot passes, as PiecesIn counts it as 0; only an object that is set but has no
    // MoneyStack is reported.
    for (const auto& pile : popups.piles)
      if (pile && !pile->GetComponent<MoneyStack>())
        out.push_back(ctx.path() + ": MoneyPopups.piles: " + pile->path() +
                      " is not a money pile (no MoneyStack)");
    if (!popups.popupPrefab || !popups.popupPrefab->GetComponent<UiText>())
      out.push_back(ctx.path() + ": MoneyPopups.popupPrefab needs a UiText; payments show nothing");
  });
}

FP_REGISTER_TYPE(OpeningBurst) {
  t.Field("businesses", &OpeningBurst::businesses);
  t.Field("burst", &OpeningBurst::burst);
  t.Field("burstTime", &OpeningBurst::burstTime);
  t.Field("offset", &OpeningBurst::offset);
}

// Only the settings are registered; `cued_`, `done_` and `start_` begin afresh with each new
// object.
FP_REGISTER_TYPE(FirstMoveHint) {
  t.Field("cue", &FirstMoveHint::cue);
  t.Field("hint", &FirstMoveHint::hint);
  t.Field("player", &FirstMoveHint::player);
  t.Field("body", &FirstMoveHint::body);
  t.Field("gap", &FirstMoveHint::gap);
  t.Field("moved", &FirstMoveHint::moved);
}

FP_REGISTER_TYPE(TrayFullBadge) {
  t.Field("coffeStack", &TrayFullBadge::coffeStack);
  t.Field("badge", &TrayFullBadge::badge);
  t.Field("max", &TrayFullBadge::max);
}

}  // namespace fp
