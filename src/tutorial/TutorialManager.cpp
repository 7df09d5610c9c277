/*
 * Plays the tutorial's steps from a table and remembers how far the player has come. OnStart loads
 * the level from the preference store and starts LevelReset, which hides every tutorial object and
 * then replays the saved step. After that LevelPlus is the way forward, called by the zones and by
 * the two delivery counters; it stores the new level and starts LevelControlEnum, which walks the
 * step's actions. Steps and camera views are tasks that wait in game time, so several can be under
 * way together.
 */
#include "tutorial/TutorialManager.h"

#include "platform/Registry.h"
#include "platform/Storage.h"

namespace fp {

namespace {

// Unassigned objects are skipped, so a scene may leave any of the tutorial's references empty.
void SetShown(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

// Entry `i` of an authored list, empty when the list is too short.
Ref<GameObject> Entry(const std::vector<Ref<GameObject>>& list, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return {};
  return list[static_cast<std::size_t>(i)];
}

}  // namespace

// The zones find the tutorial through Instance and do nothing while it is empty.
void TutorialManager::OnCreate() {
  Instance = ref<TutorialManager>();
}

void TutorialManager::OnStart() {
  level = Prefs::GetInt(levelString, 0);
  StartTask(LevelReset());
}

// A level at or past `value` makes the call do nothing, so walking through a zone again, or
// serving further customers, neither replays a step nor moves the level. At level 6, LevelPlus(7)
// plays step 7 and stores 7; a second LevelPlus(7) returns at once.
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
  // The first eight deliveries take the count from 0 to 8. The ninth finds 8, leaves it there and
  // asks for step 7, as does each one after it; LevelPlus drops the requests that come too late.
  if (coffeAnimControl <= 7) {
    ++coffeAnimControl;
    Prefs::SetInt(coffeControllName, coffeAnimControl);
  } else if (coffeAnimControl == 8) {
    LevelPlus(7);
  }
}

void TutorialManager::SnowAnimGet() {
  // The same scheme with a shorter count: the first kit takes it from 0 to 1, the second asks for
  // step 9.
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

// Each view ends itself after three seconds, whatever the step that started it is doing by then.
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
  // The level is read after the wait and the hiding, so the step played is the current one and its
  // objects are not hidden again by this reset.
  LevelControl(level);
}

namespace {

// One action of a step: show or hide a marker of `okPrefab` or an authored object, start a
// camera view of `tutorialCameras` (three seconds, not waited for), or wait seconds of game time.
struct StepAction {
  enum Kind { kShowMarker, kHideMarker, kShow, kHide, kCamera, kWait } kind;
  float value = 0;                                     // marker or view index, or seconds
  // A pointer to member rather than an object: the table is shared and built before any tutorial
  // exists, and LevelControlEnum applies it to its own instance.
  Ref<GameObject> TutorialManager::*object = nullptr;  // for kShow / kHide
};

using M = TutorialManager;
constexpr StepAction ShowMarker(int i) {
  return {StepAction::kShowMarker, float(i)};
}
constexpr StepAction HideMarker(int i) {
  return {StepAction::kHideMarker, float(i)};
}
constexpr StepAction Show(Ref<GameObject> M::*o) {
  return {StepAction::kShow, 0, o};
}
constexpr StepAction Hide(Ref<GameObject> M::*o) {
  return {StepAction::kHide, 0, o};
}
// The script does not pause for a view. Step 5 therefore waits 3 seconds itself between views 4
// and 5, so that the first has run its time when the second begins.
constexpr StepAction View(int i) {
  return {StepAction::kCamera, float(i)};
}
constexpr StepAction WaitFor(float s) {
  return {StepAction::kWait, s};
}

// The fourteen steps, in the order each plays its actions.
const std::vector<StepAction> kStepScript[TutorialManager::kLastStep + 1] = {
    /* 0 */ {Show(&M::handObject), ShowMarker(0), WaitFor(1), View(0), WaitFor(1),
             Hide(&M::handObject)},
    /* 1 */
    {HideMarker(0), ShowMarker(1), Show(&M::level2Outline), WaitFor(1), WaitFor(2),
     Hide(&M::level2Outline)},
    /* 2 */ {HideMarker(1), Show(&M::level3Trigger)},
    /* 3 */ {ShowMarker(2), Hide(&M::level3Trigger), View(2)},
    /* 4 */ {HideMarker(2), ShowMarker(3), View(3), Show(&M::coffe1)},
    /* 5 */ {HideMarker(3), ShowMarker(4), View(4), WaitFor(3), View(5)},
    /* 6 */ {HideMarker(4), ShowMarker(5), WaitFor(2)},
    /* 7 */ {HideMarker(5), ShowMarker(6), WaitFor(2), Show(&M::snowBoard1), View(7)},
    /* 8 */ {HideMarker(6), ShowMarker(7), WaitFor(3), View(9)},
    /* 9 */ {HideMarker(7), WaitFor(3), ShowMarker(8), View(10)},
    /* 10 */ {HideMarker(8), WaitFor(2), ShowMarker(9), View(11), Show(&M::igloo1)},
    /* 11 */ {WaitFor(2), HideMarker(9), WaitFor(2), ShowMarker(10), View(12), Show(&M::parking)},
    /* 12 */ {WaitFor(2), ShowMarker(11)},
    /* 13 */ {HideMarker(11)},
};

}  // namespace

Task TutorialManager::LevelControlEnum(int lvl) {
  if (lvl < 0 || lvl > kLastStep) co_return;  // no such step: nothing is played
  // Holding a reference across the waits is fine because the table lives as long as the program.
  for (const StepAction& a : kStepScript[lvl]) {
    // Meant for marker and view numbers; a wait uses the unrounded value, so fractions of a second
    // survive.
    const int index = static_cast<int>(a.value);
    switch (a.kind) {
      case StepAction::kShowMarker:
        Marker(index, true);
        break;
      case StepAction::kHideMarker:
        Marker(index, false);
        break;
      case StepAction::kShow:
        SetShown(this->*a.object, true);
        break;
      case StepAction::kHide:
        SetShown(this->*a.object, false);
        break;
      case StepAction::kCamera:
        ShowCamera(index);
        break;
      case StepAction::kWait:
        // Suspends this step alone; the game, the camera views and other steps go on meanwhile.
        co_await Wait(a.value);
        break;
    }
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
  // An authored level does not last: OnStart replaces it with the stored one, or 0 when none is
  // stored.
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
