/*
 * Lays areas by moving ready-made objects instead of creating one per placement. OnStart fills the
 * rings; each AddArea then takes the object at its ring's index, places it, starts its growth and
 * steps the index, wrapping to 0. With three areas, the fourth placement moves the first one. The
 * index also steps past an object that has been destroyed, so a dead slot costs one placement and
 * does not block the ring.
 */
#include "snow/NavMeshController.h"

#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/Tween.h"

namespace fp {

namespace {

constexpr float kGrowTime = 0.25f;  // seconds an area takes to grow to its size

}  // namespace

void NavMeshController::OnCreate() {
  Instance = ref<NavMeshController>();
}

void NavMeshController::OnStart() {
  // This also protects the cast in BuildRing, where a negative count would become a huge reserve
  // size.
  if (maxCount <= 0) return;
  BuildRing(circlePrefab, circleAreas);
  BuildRing(squarePrefab, squareAreas);
}

// A ring whose template is missing stays empty, so its placements do nothing.
void NavMeshController::BuildRing(const Ref<GameObject>& prefab,
                                  std::vector<Ref<GameObject>>& ring) {
  if (!prefab) return;
  // The ring is a registered field and may already hold entries; new areas are appended, so 2
  // existing and a maxCount of 10 make 12.
  ring.reserve(ring.size() + static_cast<std::size_t>(maxCount));
  for (int i = 0; i < maxCount; ++i) {
    GameObject& area = scene().Instantiate(*prefab, &transform());
    area.SetActive(false);
    ring.push_back(area.ref());
  }
}

void NavMeshController::Place(GameObject& area, const Transform& transformGelen, Vec3 pos) {
  area.SetActive(true);
  area.transform().SetPosition(Vec3{pos.x, posY, pos.z});
  area.transform().SetRotation(Quat::Euler(transformGelen.localEulerAngles()));
}

void NavMeshController::AddArea(Transform& transformGelen, Vec3 pos, float radius,
                                float removeTime) {
  if (circleAreas.empty()) return;
  // The index can be set from scene data, so a value outside the ring restarts at 0.
  if (nextCircle < 0 || nextCircle >= static_cast<int>(circleAreas.size())) nextCircle = 0;
  Ref<GameObject> area = circleAreas[static_cast<std::size_t>(nextCircle)];
  if (area) {
    Place(*area, transformGelen, pos);
    // The comparison is exact. Any other radius, such as 1.5, starts no tween and the area keeps
    // the scale it already has.
    if (radius == 1.0f)
      scene().tweens().Scale(area->transform(), Vec3{1.1f, 1.1f, 1.1f}, kGrowTime);
    else if (radius == 2.0f || radius == 3.0f)
      scene().tweens().Scale(area->transform(), Vec3{1.2f, 1.2f, 1.2f}, kGrowTime);
    if (removeTime != 0.0f) StartTask(RemoveCircleArea(area, removeTime));
  }
  ++nextCircle;
  if (nextCircle >= static_cast<int>(circleAreas.size())) nextCircle = 0;
}

void NavMeshController::AddArea(Transform& transformGelen, Vec3 pos, Size2 size, float removeTime) {
  if (squareAreas.empty()) return;
  if (nextSquare < 0 || nextSquare >= static_cast<int>(squareAreas.size())) nextSquare = 0;
  Ref<GameObject> area = squareAreas[static_cast<std::size_t>(nextSquare)];
  if (area) {
    Place(*area, transformGelen, pos);
    // A reused square still has its last grown scale, so it is flattened before growing again. A
    // size of (2, 3) ends at (3, 4.5, 4.5).
    area->transform().SetLocalScale(Vec3{1.0f, 0.01f, 1.0f});
    scene().tweens().Scale(area->transform(), Vec3{1.5f * size.x, 1.5f * size.y, 1.5f * size.y},
                           kGrowTime);
    // RemoveCircleArea just hides the object it is given, so it serves squares too.
    if (removeTime != 0.0f) StartTask(RemoveCircleArea(area, removeTime));
  }
  ++nextSquare;
  if (nextSquare >= static_cast<int>(squareAreas.size())) nextSquare = 0;
}

void NavMeshController::CreateArea(Vec3 pos, float radius) {
  if (!circlePrefab) return;
  GameObject& area = scene().Instantiate(*circlePrefab, &transform());
  area.transform().SetPosition(Vec3{pos.x, posY, pos.z});
  // The full scale is set at once, without a tween: radius 2 gives (2.2, 0.02, 2.2).
  area.transform().SetLocalScale(Vec3{1.1f * radius, 0.01f * radius, 1.1f * radius});
}

void NavMeshController::CreateArea(Vec3 pos, Size2 size) {
  if (!squarePrefab) return;
  GameObject& area = scene().Instantiate(*squarePrefab, &transform());
  area.transform().SetPosition(Vec3{pos.x, posY, pos.z});
  area.transform().SetLocalScale(Vec3{2.0f * size.x, 0.01f, 2.0f * size.y});
}

void NavMeshController::ClearCircleArea() {
  for (auto& area : circleAreas)
    if (area) area->SetActive(false);
}

void NavMeshController::ClearSquareArea() {
  for (auto& area : squareAreas)
    if (area) area->SetActive(false);
}

Task NavMeshController::RemoveCircleArea(Ref<GameObject> _area, float delay) {
  co_await Wait(delay);
  // The area may have been destroyed during the wait.
  if (_area) _area->SetActive(false);
}

Task NavMeshController::RemoveSquareArea(Ref<GameObject> _area, float delay) {
  co_await Wait(delay);
  if (_area) _area->SetActive(false);
}

FP_REGISTER_TYPE(NavMeshController) {
  t.Field("circlePrefab", &NavMeshController::circlePrefab);
  t.Field("squarePrefab", &NavMeshController::squarePrefab);
  t.Field("maxCount", &NavMeshController::maxCount);
  t.Field("posY", &NavMeshController::posY);
  t.Field("circleAreas", &NavMeshController::circleAreas);
  t.Field("squareAreas", &NavMeshController::squareAreas);
  t.Field("nextSquare", &NavMeshController::nextSquare);
  t.Field("nextCircle", &NavMeshController::nextCircle);
  t.Op("ClearCircleArea", &NavMeshController::ClearCircleArea);
  t.Op("ClearSquareArea", &NavMeshController::ClearSquareArea);
}

}  // namespace fp
