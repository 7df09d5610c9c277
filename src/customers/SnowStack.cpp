#include "customers/SnowStack.h"

#include <algorithm>

#include "core/PlayerLink.h"
#include "core/ProductionBar.h"
#include "customers/NpcNavMesh.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"
#include "platform/Ui.h"
#include "player/PlayerMovement.h"

namespace fp {

void SnowStack::OnStart() {
  sellTime = 1;
  if (sellBarUI) sellBarUI->SetActive(false);
}

void SnowStack::OnTriggerStay(Collider& other) {
  if (!IsPlayer(other)) return;
  PlayerMovement* player = other.gameObject().GetComponentInParent<PlayerMovement>();
  if (!player) return;

  AdvanceProductionBar(sellBarUI, sellBar, sellTime);
  if (sellTime > 0 || level > 2) return;

  sellTime = 1;
  if (sellBarUI) sellBarUI->SetActive(false);
  // Without a look to copy or a place to put it there is no kit to make.
  if (snowListPrefabs.empty() || !snowHandTransform) return;
  const int r = Random::Range(0, static_cast<int>(snowListPrefabs.size()));
  const Ref<GameObject>& look = snowListPrefabs[static_cast<std::size_t>(r)];
  if (!look) return;

  const Vec3 top = snowHandTransform->position();
  GameObject& kit = scene().Instantiate(*look, top, look->transform().rotation());
  Ref<GameObject> kitRef = kit.ref();
  Ref<Transform> hand = snowHandTransform;
  Ref<PlayerMovement> carrier = player->ref<PlayerMovement>();
  scene().tweens().Move(kit.transform(), top, 0.1f).OnComplete([kitRef, hand, carrier] {
    if (!hand) return;
    // A kit handed over before it settled stays with the customer; the stack top still rises,
    // because the hand-over already lowered it for this kit.
    const bool stillCarried = kitRef && carrier &&
                              std::find(carrier->handListSnow.begin(), carrier->handListSnow.end(),
                                        kitRef.get()) != carrier->handListSnow.end();
    if (stillCarried) kitRef->transform().SetPosition(hand->position());
    hand->SetPosition(hand->position() + Vec3{0, kKitHeight, 0});
    if (stillCarried) {
      kitRef->transform().SetEulerAngles(hand->eulerAngles());
    } else if (kitRef) {
      // The flight dragged it away from the customer's hand: put it back there.
      const NpcNavMesh* owner = kitRef->GetComponentInParent<NpcNavMesh>();
      if (owner && owner->handTransform) {
        kitRef->transform().SetPosition(owner->handTransform->position());
        kitRef->transform().SetEulerAngles(owner->handTransform->eulerAngles());
      }
    }
  });

  kit.transform().SetParent(snowHandTransform->parent());
  player->handListSnow.push_back(kitRef);
  player->handSnow = true;
  ++level;
}

void SnowStack::OnTriggerExit(Collider& /*other*/) {
  if (sellBarUI && sellBarUI->activeSelf()) sellBarUI->SetActive(false);
}

FP_REGISTER_TYPE(SnowStack) {
  t.Field("snowListPrefabs", &SnowStack::snowListPrefabs);
  t.Field("snowHandTransform", &SnowStack::snowHandTransform);
  t.Field("sellBarUI", &SnowStack::sellBarUI);
  t.Field("sellBar", &SnowStack::sellBar);
  t.Field("sellTime", &SnowStack::sellTime);
  t.Field("level", &SnowStack::level);
}

}  // namespace fp
