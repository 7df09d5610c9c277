/*
 * Looks up the obstacle on its own object at start and registers the gate's flags as fields;
 * nothing here acts on them.
 */
#include "customers/RoadActiveFalse.h"

#include "customers/NavMeshManager.h"
#include "platform/Navigation.h"
#include "platform/Registry.h"

namespace fp {

void RoadActiveFalse::OnStart() {
  auto* obstacle = gameObject().GetComponent<NavMeshObstacle>();
  // Replaces whatever the field held, and leaves it empty when the object has no obstacle, so
  // users must test it.
  nMeshObstacle = obstacle ? obstacle->ref<NavMeshObstacle>() : Ref<NavMeshObstacle>();
}

FP_REGISTER_TYPE(RoadActiveFalse) {
  t.Field("gate", &RoadActiveFalse::gate);
  t.Field("coffe", &RoadActiveFalse::coffe);
  t.Field("snow", &RoadActiveFalse::snow);
  t.Field("igloo", &RoadActiveFalse::igloo);
  t.Field("parking", &RoadActiveFalse::parking);
  t.Field("gateID", &RoadActiveFalse::gateID);
  t.Field("nMeshObstacle", &RoadActiveFalse::nMeshObstacle);
  t.Field("navMeshManager", &RoadActiveFalse::navMeshManager);
}

}  // namespace fp
