// The rings of navigation areas the plough lays down where it has cleared snow: two fixed rings
// (circles and squares) of ready-made areas, built once at start and reused oldest-first.
#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace fp {

class NavMeshController : public Behaviour {
 public:
  // A square area's footprint: x across, y along.
  struct Size2 {
    float x = 0;
    float y = 0;
  };

  inline static Ref<NavMeshController> Instance;

  Ref<GameObject> circlePrefab;  // template of the circle areas (a blade upgrade replaces it)
  Ref<GameObject> squarePrefab;  // template of the square areas
  int maxCount = 0;              // areas in each ring
  float posY = 2.4f;             // world height of every placed area
  std::vector<Ref<GameObject>> circleAreas;
  std::vector<Ref<GameObject>> squareAreas;
  int nextSquare = 0;  // index of the square area the next square placement takes
  int nextCircle = 0;  // index of the circle area the next circle placement takes

  void OnCreate() override;
  void OnStart() override;

  // Circle placement: shows the next ring area at (pos.x, posY, pos.z), turned like
  // `transformGelen`'s local rotation, growing by `radius` (1 -> 1.1, 2 or 3 -> 1.2). A
  // `removeTime` other than 0 hides it again after that many seconds.
  void AddArea(Transform& transformGelen, Vec3 pos, float radius, float removeTime);
  // Square placement: the same with the square ring, growing to 1.5 x (size.x, size.y, size.y).
  void AddArea(Transform& transformGelen, Vec3 pos, Size2 size, float removeTime);
  // One extra area outside the rings, never hidden or destroyed here.
  void CreateArea(Vec3 pos, float radius);
  void CreateArea(Vec3 pos, Size2 size);
  // Hide every area of one ring; the ring index stays where it was.
  void ClearCircleArea();
  void ClearSquareArea();

 private:
  Task RemoveCircleArea(Ref<GameObject> _area, float delay);
  Task RemoveSquareArea(Ref<GameObject> _area, float delay);
  void BuildRing(const Ref<GameObject>& prefab, std::vector<Ref<GameObject>>& ring);
  void Place(GameObject& area, const Transform& transformGelen, Vec3 pos);
};

}  // namespace fp
