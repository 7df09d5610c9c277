// The cable-car station's switch zone: standing in it until the bar has run down switches the
// station on; it then takes riders until three rides have ended. The lamp and the light show the
// state in one of two authored colours.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Color.h"

namespace fp {

class Light;
class UiImage;

class TeleferikStart : public Behaviour {
 public:
  inline static Ref<TeleferikStart> Instance;

  bool objectSell = false;    // switched on and the player has not left the zone since
  Ref<GameObject> sellBarUI;  // the switch bar; hidden at start
  Ref<UiImage> sellBar;       // the bar's fill
  Ref<Light> telLight;
  Ref<GameObject> telLightObject;  // the lamp; its MeshRenderer takes the colour
  // Authored in 0..255 channels (r, g, b, a), the way artists hand colours over.
  Color pauseColor{0, 0, 0, 255};  // station not taking riders
  Color moveColor{0, 0, 0, 255};   // station taking riders
  bool levelBool = false;          // taking riders (read by the last slot of the cable-car queue)
  int level = 0;                   // rides ended since the station was last switched on
  float sellTime = 2;              // remaining switch-on progress; falls by 0.1 per physics step

  static constexpr int kRidesPerRun = 3;

  void OnCreate() override;
  void OnStart() override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  // Counts one ended ride; the third pauses the station.
  void TeleferikGo();

 private:
  void ShowColor(Color c255);
};

}  // namespace fp
