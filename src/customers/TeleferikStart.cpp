/*
 * Runs the station as a small state machine driven by trigger hooks. While the player stands in
 * the zone, OnTriggerStay runs sellTime down; at zero it opens a run by setting levelBool and
 * clearing level. Each TeleferikGo call then counts a ride until the run is used up and levelBool
 * falls. objectSell is separate from levelBool: it stays set until the player leaves, so one stay
 * in the zone opens one run at most.
 */
#include "customers/TeleferikStart.h"

#include <limits>

#include "core/PlayerLink.h"
#include "core/ProductionBar.h"
#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace fp {

void TeleferikStart::OnCreate() {
  Instance = ref<TeleferikStart>();
}

void TeleferikStart::OnStart() {
  sellTime = 2;
  if (sellBarUI) sellBarUI->SetActive(false);
  levelBool = false;
  ShowColor(pauseColor);
}

// With steps of 0.1 the 2 units last about 20 physics steps. Once objectSell is set the hook
// returns early, so standing on in the zone cannot restart the count or refill the run.
void TeleferikStart::OnTriggerStay(Collider& other) {
  if (!IsPlayer(other) || objectSell) return;
  AdvanceProductionBar(sellBarUI, sellBar, sellTime);
  if (sellTime > 0) return;

  level = 0;
  levelBool = true;
  if (sellBarUI) sellBarUI->SetActive(false);
  objectSell = true;
  ShowColor(moveColor);
  Log::Info("AktifEttik");
}

void TeleferikStart::OnTriggerExit(Collider& other) {
  if (!IsPlayer(other)) return;
  // Leaving before the bar has run down changes nothing, so sellTime keeps its progress and the
  // next visit goes on from there.
  if (!objectSell || sellTime > 0) return;
  objectSell = false;
  sellTime = 2;
  Log::Info("Tekrar Ektif Etmeye Hazır");
}

void TeleferikStart::TeleferikGo() {
  // Rides that were under way when the station paused keep counting; the count saturates.
  if (level < std::numeric_limits<int>::max()) ++level;
  // The test is >= because late rides can push level past 3; each of them just sets the paused
  // state again.
  if (level >= kRidesPerRun) {
    levelBool = false;
    ShowColor(pauseColor);
  }
}

void TeleferikStart::ShowColor(Color c255) {
  // The renderer's channels run 0..1, so an authored 51 becomes 0.2 and 255 becomes 1.
  const Color c{c255.r / 255.0f, c255.g / 255.0f, c255.b / 255.0f, c255.a / 255.0f};
  if (telLightObject) {
    if (auto* lamp = telLightObject->GetComponent<MeshRenderer>()) {
      lamp->SetColor("_BaseColor", c);
      lamp->SetColor("_SpecColor", c);
      lamp->SetColor("_EmissionColor", c);
    }
  }
  if (telLight) telLight->color = c;
}

FP_REGISTER_TYPE(TeleferikStart) {
  t.Field("objectSell", &TeleferikStart::objectSell);
  t.Field("sellBarUI", &TeleferikStart::sellBarUI);
  t.Field("sellBar", &TeleferikStart::sellBar);
  t.Field("telLight", &TeleferikStart::telLight);
  t.Field("telLightObject", &TeleferikStart::telLightObject);
  t.Field("pauseColor", &TeleferikStart::pauseColor);
  t.Field("moveColor", &TeleferikStart::moveColor);
  t.Field("levelBool", &TeleferikStart::levelBool);
  t.Field("level", &TeleferikStart::level);
  t.Field("sellTime", &TeleferikStart::sellTime);
  // Registered by name, so an animator event or a button can call it.
  t.Op("TeleferikGo", &TeleferikStart::TeleferikGo);
  // The station needs its lamp and its own light, or it never shows whether it takes riders.
  t.Check([](const TeleferikStart& self, const SceneCheckContext& ctx, Warnings& out) {
    // The renderer lights the scene with its first light.
    const Light* sceneLight = ctx.Once([](const SceneCheckContext& c) -> const Light* {
      return c.scene().FindObjectOfType<Light>();
    });
    // ShowColor recolours this light, so sharing the scene's first light would tint everything.
    if (!self.telLight)
      out.push_back(ctx.path() +
                    ": TeleferikStart.telLight is not set; the station light never shows "
                    "whether the cable car takes riders");
    else if (self.telLight.get() == sceneLight)
      out.push_back(ctx.path() + ": TeleferikStart.telLight " + self.telLight->gameObject().path() +
                    " is the light the whole scene is lit by; give the station its own");
    if (!self.telLightObject || !self.telLightObject->GetComponent<MeshRenderer>())
      out.push_back(ctx.path() +
                    ": TeleferikStart.telLightObject is not set or has no MeshRenderer; the "
                    "station lamp never shows whether the cable car takes riders");
  });
}

}  // namespace fp
