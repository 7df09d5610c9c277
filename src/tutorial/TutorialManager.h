// The tutorial: a persistent level and the fourteen-step script (0..13) that shows and hides its
// markers, the first business areas and short camera views. Tutorial zones and the deliveries of
// the coffee tables and the ski-kit customers move it on.
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace fp {

class TutorialManager : public Behaviour {
 public:
  inline static Ref<TutorialManager> Instance;

  // Acilacaklar: the areas the tutorial opens.
  Ref<GameObject> coffe1;      // shown in step 4
  Ref<GameObject> snowBoard1;  // shown in step 7 when assigned
  Ref<GameObject> igloo1;      // shown in step 10 when assigned
  Ref<GameObject> parking;     // shown in step 11 when assigned

  // Kameralar.
  Ref<GameObject> coffe1Camera;                  // only hidden at start
  Ref<GameObject> snow1Camera;                   // only hidden at start
  std::vector<Ref<GameObject>> tutorialCameras;  // scripted views by index (0..12 used)

  // Diger Objeler.
  std::vector<Ref<GameObject>> okPrefab;  // step markers by index (0..11 used)
  Ref<GameObject> handObject;             // pointing hand of step 0
  Ref<GameObject> level2Outline;          // outline shown for 3 s in step 1
  Ref<GameObject> level3Trigger;          // zone shown in step 2, hidden in step 3

  // Bilgiler.
  int level = 0;  // steps advanced; kept in the preference store under levelString
  std::string levelString = "LEVEL";
  std::string coffeControllName = "COFFECONTROLL";
  std::string snowControllName = "SNOWCONTROLL";
  int coffeAnimControl = 0;  // coffee deliveries since the game started, up to 8
  int snoweAnimControl = 0;  // ski-kit deliveries since the game started, up to 1

  static constexpr int kLastStep = 13;

  void OnCreate() override;
  void OnStart() override;

  // Plays step `value` and raises the level by one, when the level is below `value`.
  void LevelPlus(int value);
  // One coffee handed to a seated customer; the ninth and later ask for step 7.
  void CoffeAnimGet();
  // One ski kit handed over; the second and later ask for step 9.
  void SnowAnimGet();

 private:
  void LevelControl(int lvl);
  Task LevelControlEnum(int lvl);
  Task LevelReset();
  Task CameraControl(int val);

  void ShowCamera(int val);  // camera k: starts CameraControl without waiting for it
  // Marker `i` of okPrefab shown or hidden (a missing entry is skipped).
  void Marker(int i, bool shown);
};

}  // namespace fp
