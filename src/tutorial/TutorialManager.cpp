#include "tutorial/TutorialManager.h"

#include "platform/Registry.h"
#include "platform/Storage.h"

namespace fp {

namespace {

void SetShown(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

// Entry `i` of an authored list, empty when the list is too short.
Ref<GameObject> Entry(const std::vector<Ref<GameObject>>& list, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return {};
  return list[static_cast<std::size_t>(i)];
}

}  // namespace

void TutorialManager::OnCreate() {
  Instance = ref<TutorialManager>();
}

void TutorialManager::OnStart() {
  level = Prefs::GetInt(levelString, 0);
  StartTask(LevelReset());
}

void TutorialManager::LevelPlus(int value) {
  if (level >= value) return;
  StartTask(LevelControlEnum(value));
  level = level + 1;  // cannot overflow: level < value
  Prefs::SetInt(levelString, level);
}

void TutorialManager::LevelControl(int lvl) {
  StartTask(LevelControlEnum(lvl));
}

void TutorialManager::CoffeAnimGet() {
  if (coffeAnimControl <= 7) {
    ++coffeAnimControl;
    Prefs::SetInt(coffeControllName, coffeAnimControl);
  } else if (coffeAnimControl == 8) {
    LevelPlus(7);
  }
}

void TutorialManager::SnowAnimGet() {
  if (snoweAnimControl <= 0) {
    ++snoweAnimControl;
    Prefs::SetInt(snowControllName, snoweAnimControl);
  } else if (snoweAnimControl == 1) {
    LevelPlus(9);
  }
}

void TutorialManager::ShowCamera(int val) {
  StartTask(CameraControl(val));
}

void TutorialManager::Marker(int i, bool shown) {
  SetShown(Entry(okPrefab, i), shown);
}

Task TutorialManager::CameraControl(int val) {
  SetShown(Entry(tutorialCameras, val), true);
  co_await Wait(3);
  SetShown(Entry(tutorialCameras, val), false);
}

Task TutorialManager::LevelReset() {
  co_await Wait(0.2f);
  SetShown(coffe1, false);
  SetShown(snowBoard1, false);
  SetShown(igloo1, false);
  SetShown(parking, false);
  SetShown(coffe1Camera, false);
  SetShown(snow1Camera, false);
  for (const auto& c : tutorialCameras) SetShown(c, false);
  for (const auto& m : okPrefab) SetShown(m, false);
  SetShown(handObject, false);
  SetShown(level2Outline, false);
  SetShown(level3Trigger, false);
  LevelControl(level);
}

Task TutorialManager::LevelControlEnum(int lvl) {
  switch (lvl) {
    case 0:
      SetShown(handObject, true);
      Marker(0, true);
      co_await Wait(1);
      ShowCamera(0);
      co_await Wait(1);
      SetShown(handObject, false);
      break;
    case 1:
      Marker(0, false);
      Marker(1, true);
      SetShown(level2Outline, true);
      co_await Wait(1);
      co_await Wait(2);
      SetShown(level2Outline, false);
      break;
    case 2:
      Marker(1, false);
      SetShown(level3Trigger, true);
      break;
    case 3:
      Marker(2, true);
      SetShown(level3Trigger, false);
      ShowCamera(2);
      break;
    case 4:
      Marker(2, false);
      Marker(3, true);
      ShowCamera(3);
      SetShown(coffe1, true);
      break;
    case 5:
      Marker(3, false);
      Marker(4, true);
      ShowCamera(4);
      co_await Wait(3);
      ShowCamera(5);
      break;
    case 6:
      Marker(4, false);
      Marker(5, true);
      co_await Wait(2);
      break;
    case 7:
      Marker(5, false);
      Marker(6, true);
      co_await Wait(2);
      SetShown(snowBoard1, true);
      ShowCamera(7);
      break;
    case 8:
      Marker(6, false);
      Marker(7, true);
      co_await Wait(3);
      ShowCamera(9);
      break;
    case 9:
      Marker(7, false);
      co_await Wait(3);
      Marker(8, true);
      ShowCamera(10);
      break;
    case 10:
      Marker(8, false);
      co_await Wait(2);
      Marker(9, true);
      ShowCamera(11);
      SetShown(igloo1, true);
      break;
    case 11:
      co_await Wait(2);
      Marker(9, false);
      co_await Wait(2);
      Marker(10, true);
      ShowCamera(12);
      SetShown(parking, true);
      break;
    case 12:
      co_await Wait(2);
      Marker(11, true);
      break;
    case 13:
      Marker(11, false);
      break;
    default:
      break;
  }
}

FP_REGISTER_TYPE(TutorialManager) {
  t.Field("coffe1", &TutorialManager::coffe1);
  t.Field("snowBoard1", &TutorialManager::snowBoard1);
  t.Field("igloo1", &TutorialManager::igloo1);
  t.Field("parking", &TutorialManager::parking);
  t.Field("coffe1Camera", &TutorialManager::coffe1Camera);
  t.Field("snow1Camera", &TutorialManager::snow1Camera);
  t.Field("tutorialCameras", &TutorialManager::tutorialCameras);
  t.Field("okPrefab", &TutorialManager::okPrefab);
  t.Field("handObject", &TutorialManager::handObject);
  t.Field("level2Outline", &TutorialManager::level2Outline);
  t.Field("level3Trigger", &TutorialManager::level3Trigger);
  t.Field("level", &TutorialManager::level);
  t.Field("levelString", &TutorialManager::levelString);
  t.Field("coffeControllName", &TutorialManager::coffeControllName);
  t.Field("snowControllName", &TutorialManager::snowControllName);
  t.Field("coffeAnimControl", &TutorialManager::coffeAnimControl);
  t.Field("snoweAnimControl", &TutorialManager::snoweAnimControl);
  t.Op("CoffeAnimGet", &TutorialManager::CoffeAnimGet);
  t.Op("SnowAnimGet", &TutorialManager::SnowAnimGet);
}

}  // namespace fp
