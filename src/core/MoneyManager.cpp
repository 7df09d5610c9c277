/*
 * Keeps the running coin balance in memory and turns payments into visible money. OnCreate
 * publishes the wallet through Instance, then OnStart copies the store's balance in; after that
 * MoneyPlus and MoneyDecals change just MONEY and its label, and MoneySave hands the balance to
 * the store. Paper money goes through MoneyStack, which starts one delayed MoneySpawnDelay task
 * per piece, and that task adds the piece to the pile's list when it lands. Neither money effect
 * changes the balance.
 */
#include "core/MoneyManager.h"

#include <cstdint>
#include <limits>
#include <string>

#include "core/GameManager.h"
#include "core/MoneyStack.h"
#include "core/SaveSystem.h"
#include "platform/Audio.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

namespace {

// The balance is a 32-bit count; sums are taken wide and clamped so that it never wraps.
int Clamp32(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

constexpr int kSlots = 8;
constexpr float kRise = 0.2f;         // a piece's height on its slot
constexpr float kWrappedRise = 0.1f;  // the same after the slot number wrapped past the last slot
constexpr float kPieceGap = 0.2f;     // seconds between the pieces of one payment

}  // namespace

void MoneyManager::OnCreate() {
  Instance = ref<MoneyManager>();
}

void MoneyManager::OnStart() {
  if (GameManager::Instance && GameManager::Instance->SaveSystem)
    MONEY = GameManager::Instance->SaveSystem->Money;
  // Set even when there is no store, so from here on MoneySave treats MONEY as the real balance.
  tookBalance_ = true;
  ShowMoney();
}

void MoneyManager::ShowMoney() {
  if (moneyText) moneyText->text = std::to_string(MONEY);
}

void MoneyManager::MoneyPlus(int count) {
  MONEY = Clamp32(static_cast<std::int64_t>(MONEY) + count);
  ShowMoney();
}

void MoneyManager::MoneyDecals(int count) {
  std::int64_t left = static_cast<std::int64_t>(MONEY) - count;
  // With 3 coins and a count of 5, left is -1 and nothing is spent; the caller is not told.
  if (left < 0) return;
  MONEY = Clamp32(left);
  ShowMoney();
}

void MoneyManager::MoneySave() {
  ShowMoney();
  if (!GameManager::Instance || !GameManager::Instance->SaveSystem) return;
  ::fp::SaveSystem& store = *GameManager::Instance->SaveSystem;
  // The published wallet's balance is the one saved, even when the call arrives on another
  // instance.
  const MoneyManager& wallet = Instance ? *Instance : *this;
  if (wallet.tookBalance_) store.Money = wallet.MONEY;
  store.Save();
}

void MoneyManager::MoneyStack(int count, const Ref<GameObject>& moneyStackObject,
                              const Ref<Transform>& spawnTransform) {
  if (!moneyStackObject) return;
  if (spawnTransform)
    MoneyStack(count, *moneyStackObject, *spawnTransform);
  else
    MoneyStack(count, *moneyStackObject, moneyStackObject->transform());
}

void MoneyManager::MoneyStack(int count, GameObject& moneyStackObject, Transform&) {
  ::fp::MoneyStack* pile = moneyStackObject.GetComponent<::fp::MoneyStack>();
  if (!pile) return;
  // Counts landed pieces, not those still waiting out their delay: 11 in the list give slot 3.
  const int s = static_cast<int>(pile->moneyStackObject.size() % kSlots);
  char number[16];
  std::snprintf(number, sizeof number, "%d", s);
  Log::Info(number);
  if (count < 5 || !moneyPrefabs) return;
  Audio::Play("customer_pay");
  // Whole fives only: a count of 12 drops two pieces and the remaining 2 show nothing.
  const int m = count / 5;
  Ref<::fp::MoneyStack> pileRef = pile->ref<::fp::MoneyStack>();
  for (int k = 0; k < m; ++k) {
    GameObject& piece = scene().Instantiate(*moneyPrefabs);
    // s + k is passed unwrapped so that the task can tell the second layer: from s = 6, three
    // pieces get slots 6, 7 and 8 after 0, 0.2 and 0.4 s, and slot 8 lands on marker 0 with the
    // flatter rise.
    StartTask(MoneySpawnDelay(piece.ref(), pileRef, static_cast<float>(k) * kPieceGap, s + k));
  }
}

Task MoneyManager::MoneySpawnDelay(Ref<GameObject> piece, Ref<::fp::MoneyStack> pile, float delay,
                                   int slot) {
  co_await Wait(delay);
  // Either object may have been destroyed during the wait.
  if (!piece || !pile) co_return;
  // Slot numbers past the last slot start a second, flatter layer; a payment large enough to go
  // round more than twice keeps wrapping instead of reaching outside the slots.
  const float rise = slot >= kSlots ? kWrappedRise : kRise;
  Transform& t = piece->transform();
  Tweens& tweens = scene().tweens();
  GameObject* slotObject = nullptr;
  // Guards the modulo against an empty list; without a usable marker the piece lands at the pile's
  // own position.
  if (!pile->moneyStacks.empty()) {
    const Ref<GameObject>& r =
        pile->moneyStacks[static_cast<std::size_t>(slot) % pile->moneyStacks.size()];
    slotObject = r.get();
  }
  // A copy taken before the marker is raised below, so the piece settles at the old height.
  const Vec3 p = slotObject ? slotObject->transform().position() : pile->transform().position();

  t.SetPosition(p);
  t.SetLocalScale(Vec3{0, 0, 0});
  Ref<GameObject> pieceRef = piece;
  tweens.Move(t, Vec3{p.x, p.y + 0.5f, p.z}, 0.5f).OnComplete([pieceRef, p] {
    if (pieceRef) pieceRef->scene().tweens().Move(pieceRef->transform(), p, 1.0f);
  });
  tweens.Scale(t, Vec3{350, 350, 125}, 0.5f).OnComplete([pieceRef] {
    if (pieceRef)
      pieceRef->scene().tweens().Scale(pieceRef->transform(), Vec3{250, 250, 100}, 1.0f);
  });
  // The move may empty piece, which is why the callbacks above hold their own pieceRef.
  pile->moneyStackObject.push_back(std::move(piece));
  // Raises the marker so that the next piece in this slot lies on top of this one.
  if (slotObject) slotObject->transform().SetPosition(Vec3{p.x, p.y + rise, p.z});
}

void MoneyManager::MoneyPlusUI() {
  if (!moneyUiPrefabs) return;
  GameObject& icon =
      scene().Instantiate(*moneyUiPrefabs, moneyCanvas ? &moneyCanvas->transform() : nullptr);
  Transform& t = icon.transform();
  Vec3 start = moneyTransform ? moneyTransform->position() : t.position();
  Camera* cam = Camera::main(scene());
  if (cam && playerTransform) {
    float x, y;
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const Vec3 world = playerTransform->position();
    // If the projection fails, start stays at the balance display or, without one, at the icon's
    // own position.
    if (cam->WorldToScreen(world, w, h, x, y)) {
      const Transform& c = cam->transform();
      const float z = Dot(world - c.position(), c.forward());
      // From screen pixels to the overlay's authored pixels.
      const float k = Screen::uiScale();
      // With x = 800, k = 2 and spawnRan = 50, the icon starts between 350 and 450 across.
      start = Vec3{Random::Range(x / k - spawnRan, x / k + spawnRan),
                   Random::Range(y / k - spawnRan, y / k + spawnRan), z};
    }
  }
  t.SetPosition(start);
  const Vec3 target = moneyTransform ? moneyTransform->position() : start;
  Ref<GameObject> iconRef = icon.ref();
  scene().tweens().Move(t, target, 1.0f).SetEase(easeType).OnComplete([iconRef] {
    if (iconRef) iconRef->scene().Destroy(*iconRef);
  });
}

FP_REGISTER_TYPE(MoneyManager) {
  t.Field("moneyText", &MoneyManager::moneyText);
  t.Field("moneyUiPrefabs", &MoneyManager::moneyUiPrefabs);
  t.Field("moneyPrefabs", &MoneyManager::moneyPrefabs);
  t.Field("moneyCanvas", &MoneyManager::moneyCanvas);
  t.Field("playerTransform", &MoneyManager::playerTransform);
  t.Field("moneyTransform", &MoneyManager::moneyTransform);
  t.Field("easeType", &MoneyManager::easeType);
  t.Op("MoneySave", &MoneyManager::MoneySave);
  t.Op("MoneyPlusUI", &MoneyManager::MoneyPlusUI);
}

}  // namespace fp
