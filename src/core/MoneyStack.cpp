/*
 * Turns a pile into coins when a collider tagged Player enters it. The order matters: markers go
 * back to the ground, the wallet is credited and saved, and only then are the pieces animated or
 * destroyed and the list emptied. The money is therefore booked before the first tween starts, and
 * the flights are decoration.
 */
#include "core/MoneyStack.h"

#include <cstdio>
#include <string_view>

#include "core/MoneyManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "player/PlayerMovement.h"

namespace fp {

namespace {

// Logs `prefix` followed by a position in the engine's vector format, without building a string
// on the heap (a collection logs two lines per slot).
void LogPosition(const char* prefix, Vec3 v) {
  char buf[112];
  int n = std::snprintf(buf, sizeof buf, "%s(%.2f, %.2f, %.2f)", prefix, static_cast<double>(v.x),
                        static_cast<double>(v.y), static_cast<double>(v.z));
  if (n < 0) return;
  // snprintf returns the untruncated length, so a long text is cut to the 111 characters that fit.
  std::size_t len =
      static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1;
  Log::Info(std::string_view(buf, len));
}

}  // namespace

void MoneyStack::OnStart() {
  if (auto* pm = scene().FindObjectOfType<PlayerMovement>()) player = pm->moneyTransforma;
}

void MoneyStack::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;

  // Level the slots.
  for (const Ref<GameObject>& slot : moneyStacks) {
    if (!slot) continue;
    Transform& t = slot->transform();
    const Vec3 p = t.localPosition();
    // Undoes the height that MoneySpawnDelay added to the marker for each landed piece.
    const Vec3 level{p.x, 0, p.z};
    LogPosition("1. ", p);
    LogPosition("2. ", level);
    t.SetLocalPosition(level);
  }

  if (!moneyStackObject.empty()) Audio::Play("pile_collect");
  // Credit every piece, then save once (also for an empty pile).
  if (MoneyManager* wallet = MoneyManager::Instance.get()) {
    // Counts list entries, so one whose object is gone still pays: 8 entries give 40 coins.
    for (std::size_t i = 0; i < moneyStackObject.size(); ++i) wallet->MoneyPlus(kPieceValue);
    wallet->MoneySave();
  }

  // Launch the oldest pieces; the rest vanish at once.
  Tweens& tweens = scene().tweens();
  const std::size_t n = moneyStackObject.size();
  for (std::size_t j = 0; j < n; ++j) {
    const Ref<GameObject>& piece = moneyStackObject[j];
    if (!piece) continue;
    if (j >= kMaxFlying) {
      scene().Destroy(*piece);
      continue;
    }
    Transform& t = piece->transform();
    const Vec3 q = t.position();
    const float x = Random::Range(q.x - 2.0f, q.x + 2.0f);
    const float y = Random::Range(q.y + 5.0f, q.y + 7.0f);
    const float z = Random::Range(q.z - 2.0f, q.z + 2.0f);
    // Copies for the callbacks, which run after the list has been cleared.
    Ref<GameObject> flying = piece;
    Ref<Transform> to = player;
    const Ease ease = easeType;
    tweens.Move(t, Vec3{x, y, z}, 0.5f)
        .SetEase(ease)
        .SetDelay(static_cast<float>(j) * 0.05f)
        .OnComplete([flying, to, ease] {
          if (!flying) return;
          Scene& scene = flying->scene();
          if (!to) {
            scene.Destroy(*flying);
            return;
          }
          Transform& ft = flying->transform();
          ft.SetParent(to.get(), true);
          // The target's position is read when the first flight ends, so the piece heads for where
          // the player is by then.
          scene.tweens().Move(ft, to->position(), 0.2f).SetEase(ease).OnComplete([flying] {
            if (flying) flying->scene().Destroy(*flying);
          });
        });
  }
  // Without this the next entry would pay for the same pieces again. It also makes the next
  // payment start at slot 0.
  moneyStackObject.clear();
}

FP_REGISTER_TYPE(MoneyStack) {
  t.Field("moneyStacks", &MoneyStack::moneyStacks);
  t.Field("moneyStackObject", &MoneyStack::moneyStackObject);
  t.Field("player", &MoneyStack::player);
  t.Field("easeType", &MoneyStack::easeType);
}

}  // namespace fp
