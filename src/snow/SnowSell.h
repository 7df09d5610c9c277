// The plough's snow load: a count of snow units (0 up to 100) shown on a gauge, a full-load notice
// and the heap on the plough (blend-shape weights), sold in the garage's unloading zone.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color.h"
#include "platform/Tween.h"

namespace fp {

class MoneyManager;
class ShapeLook;
class UiText;
class UiImage;
class ParticleSystem;

class SnowSell : public Behaviour {
 public:
  inline static Ref<SnowSell> Instance;

  Ref<MoneyManager> moneyManager;                   // the wallet that receives the sale
  int snowCount = 0;                                // snow units in the plough; 0 at every start
  int maxSnowCount = 100;                           // the load limit; 100 at every start
  std::vector<Ref<GameObject>> snowActiveRoadList;  // roads closed by SnowRoadActiveToEnable
  Ref<ShapeLook> blendShape1;  // blend shape 0 shows the load (a primitive or a model)
  Ref<ShapeLook> blendShape2;  // blend shapes 0, 1 and 2 show the load
  Ref<UiText> snowText2;       // the full-load notice
  Ref<UiImage> snowCanvas;     // the load gauge
  Ref<Transform> playerTransform;
  Ref<Transform> snowTransform;
  Ease easeType = kDefaultEase;
  Ref<ParticleSystem> vehicleFront;
  Ref<ParticleSystem> vehicleBack;
  Color colorOrange{};  // gauge colour for a load of 51 to 99 (authored)

  void OnCreate() override;
  void OnStart() override;

  // Adds cleared snow (the plough passes 1 per cleaning frame); a full load takes nothing more.
  void SnowPlus(int snowValue);
  // One unloading step: takes `snowValue` units off and pays one coin; needs at least 2 units.
  void SnowDecal(int snowValue);
  void SnowPlusUI();
  // Switches on the navigation obstacles of every road in the list, then empties the list.
  void SnowRoadActiveToEnable();
};

// The garage's unloading zone: sells the load while the plough stands in it.
class SnowSellGarage : public Behaviour {
 public:
  Ref<SnowSell> snowSell;
  Ref<Transform> targetTransform;

  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
};

}  // namespace fp
