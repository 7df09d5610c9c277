/*
 * Keeps a scene's agents, obstacles and walkable boxes in step with its NavWorld. Components enter
 * the system's lists when attached and leave them when destroyed, while the objects in the
 * NavWorld are made later, by Frame. Build has to produce a mesh first, since Frame does nothing
 * without one. Each frame then places obstacles, admits or corrects agents, advances the NavWorld
 * and copies the resulting positions and headings back to the transforms. An agent's id_ is
 * negative, and an obstacle's id_ zero, while it has no counterpart there.
 */
#include "platform/Navigation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Log.h"
#include "platform/Registry.h"

namespace fp {

// Copies the settings only. The id and the destination state are left out, so a copy never steers
// or removes the original's agent.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& o)
    : Component(o),
      speed(o.speed),
      angularSpeed(o.angularSpeed),
      acceleration(o.acceleration),
      stoppingDistance(o.stoppingDistance),
      radius(o.radius),
      height(o.height),
      updateRotation(o.updateRotation) {}

NavMeshAgent::~NavMeshAgent() {
  if (!gameObject().isTemplate() && !gameObject().isAsset())
    scene().System<NavigationSystem>().Remove(*this);
}

void NavMeshAgent::OnAttach() {
  scene().System<NavigationSystem>().Add(*this);
}

NavAgentParams NavMeshAgent::Params() const {
  NavAgentParams p;
  p.radius = radius;
  p.height = height;
  p.speed = speed;
  p.acceleration = acceleration;
  p.angularSpeed = angularSpeed;
  p.stoppingDistance = stoppingDistance;
  return p;
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  NavWorld& w = scene().navigation();
  if (!w.Built()) return false;
  // Followers set the same goal every frame: nothing to do when it has not moved, whether the
  // agent is still walking there or has arrived.
  if (requested_ && id_ >= 0 && (target - destination_).SqrLength() < 1e-6f) return true;
  if (!w.NearestPoint(target, {4, 8, 4})) return false;
  destination_ = target;
  hasDestination_ = true;
  // Before the agent has joined, the goal is only stored, and Join passes it on later.
  requested_ = id_ >= 0;
  if (id_ >= 0) return w.SetDestination(id_, target);
  return true;
}

bool NavMeshAgent::hasPath() const {
  if (id_ >= 0) return scene().navigation().HasPath(id_);
  return false;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  requested_ = false;
  if (id_ >= 0) scene().navigation().ClearDestination(id_);
}

bool NavMeshAgent::Warp(Vec3 position) {
  // Clearing the flag lets the next SetDestination through even if it names the same goal.
  requested_ = false;
  transform().SetPosition(position);
  if (id_ < 0) return false;
  bool ok = scene().navigation().Warp(id_, position);
  if (ok) {
    Vec3 p = scene().navigation().AgentPosition(id_);
    transform().SetPosition(p);
    // Recording the snapped position keeps Frame from taking this move for an outside one and
    // warping again.
    lastWritten_ = p;
  }
  return ok;
}

Vec3 NavMeshAgent::velocity() const {
  return id_ >= 0 ? scene().navigation().AgentVelocity(id_) : Vec3{};
}

// Measures the straight line to the requested goal, not the length of the path around obstacles.
float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  return Distance(transform().position(), destination_);
}

NavMeshObstacle::~NavMeshObstacle() {
  if (!gameObject().isTemplate() && !gameObject().isAsset())
    scene().System<NavigationSystem>().Remove(*this);
}

void NavMeshObstacle::OnAttach() {
  scene().System<NavigationSystem>().Add(*this);
}

NavigationSystem::NavigationSystem(Scene& scene) : scene_(scene) {
  // The hook captures this, so the system must keep its address for as long as the scene can run
  // the hook.
  scene.AddFrameHook(Scene::kPhaseNavigation, [this](float dt) { Frame(dt); });
}

bool NavigationSystem::Geometry(NavGeometry& g) const {
  int walkables = 0;
  for (NavWalkable* w : scene_.FindObjectsOfType<NavWalkable>()) {
    const Transform& t = w->transform();
    // Mirrored objects have negative scale, hence the absolute values below: scale (-2, 1, 3) with
    // size (1, 1, 1) gives a box of (2, 1, 3).
    Vec3 s = Scale(t.lossyScale(), w->size);
    g.AddBox(t.TransformPoint(w->center), {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)},
             t.rotation());
    ++walkables;
  }
  return walkables > 0;
}

bool NavigationSystem::Build(std::string* error) {
  NavGeometry g;
  baked_ = Baked::NotAsked;
  bakedRefusal_.clear();
  // A scene without walkables is not an error: it simply gets no mesh from here.
  if (!Geometry(g)) return true;
  if (!bakedFile_.empty()) {
    // Bake computes its digest from the same Geometry and settings, so a change to how boxes are
    // gathered affects both baking and loading.
    const std::uint64_t digest = NavWorld::Digest(g, settings_);
    std::ifstream in(bakedFile_, std::ios::binary);
    if (!in) {
      baked_ = Baked::Missing;
      Log::Info("navigation mesh: no baked file " + bakedFile_ + "; built from the scene");
    } else {
      std::ostringstream bytes;
      bytes << in.rdbuf();
      if (scene_.navigation().LoadBaked(bytes.str(), digest, settings_, &bakedRefusal_)) {
        baked_ = Baked::Loaded;
        return true;
      }
      baked_ = Baked::Refused;
      Log::Info("navigation mesh: " + bakedFile_ + " " + bakedRefusal_ +
                "; built from the scene (frostpeak bake-nav makes it again)");
    }
  }
  std::string why;
  if (!scene_.navigation().Build(g, settings_, &why)) {
    if (error) *error = "the walkable objects yield no navigation mesh: " + why;
    return false;
  }
  return true;
}

std::string NavigationSystem::Bake() const {
  NavGeometry g;
  if (!Geometry(g)) return {};
  return scene_.navigation().Bake(NavWorld::Digest(g, settings_));
}

void NavigationSystem::Add(NavMeshAgent& a) {
  if (std::find(agents_.begin(), agents_.end(), &a) == agents_.end()) agents_.push_back(&a);
}

// Also called from the agent's destructor, so the pointer must leave the list here or Frame would
// follow it after the agent is gone.
void NavigationSystem::Remove(NavMeshAgent& a) {
  if (a.id_ >= 0) scene_.navigation().RemoveAgent(a.id_);
  a.id_ = -1;
  agents_.erase(std::remove(agents_.begin(), agents_.end(), &a), agents_.end());
}

void NavigationSystem::Add(NavMeshObstacle& o) {
  if (std::find(obstacles_.begin(), obstacles_.end(), &o) == obstacles_.end())
    obstacles_.push_back(&o);
}

void NavigationSystem::Remove(NavMeshObstacle& o) {
  if (o.id_) scene_.navigation().RemoveObstacle(o.id_);
  o.id_ = 0;
  obstacles_.erase(std::remove(obstacles_.begin(), obstacles_.end(), &o), obstacles_.end());
}

void NavigationSystem::Join(NavMeshAgent& a) {
  NavWorld& w = scene_.navigation();
  Vec3 p = a.transform().position();
  a.id_ = w.AddAgent(p, a.Params(), {4, 8, 4});
  // Frame calls Join again every frame while the id is negative, so an agent can still join once a
  // mesh is in reach; the flag limits the warning to one.
  if (a.id_ < 0) {
    if (!a.warnedOffMesh_) {
      Log::Warning("NavMeshAgent " + a.gameObject().path() + ": no navigation mesh near " +
                   ToString(p));
      a.warnedOffMesh_ = true;
    }
    return;
  }
  Vec3 placed = w.AgentPosition(a.id_);
  a.transform().SetPosition(placed);
  a.lastWritten_ = placed;
  if (a.hasDestination_) a.requested_ = w.SetDestination(a.id_, a.destination_);
}

void NavigationSystem::Frame(float dt) {
  NavWorld& w = scene_.navigation();
  if (!w.Built()) return;
  for (NavMeshObstacle* o : obstacles_) {
    bool live = o->isActiveAndEnabled() && o->carve;
    Vec3 at = o->transform().TransformPoint(o->center);
    // Movement is measured from where the obstacle was last placed, so slow drift counts: at 0.04
    // a frame it stays put at 0.04 and 0.08 and is placed anew at 0.12. Zeroing the id lets the
    // next block add it again in the same frame.
    if (o->id_ && (!live || Distance(at, o->placedAt_) > 0.1f)) {
      w.RemoveObstacle(o->id_);
      o->id_ = 0;
    }
    if (live && !o->id_) {
      Vec3 s = Scale(o->transform().lossyScale(), o->size);
      s = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
      // The cylinder is given by its base and the box by its centre and half sizes. With size (2,
      // 3, 2) the cylinder starts 1.5 below the centre, with radius 1 and height 3.
      if (o->shape == static_cast<int>(ObstacleShape::Cylinder))
        o->id_ = w.AddCylinderObstacle(at - Vec3{0, s.y / 2, 0}, s.x / 2, s.y);
      else
        o->id_ = w.AddBoxObstacle(at, s / 2, o->transform().eulerAngles().y);
      o->placedAt_ = at;
    }
  }
  for (NavMeshAgent* a : agents_) {
    bool live = a->isActiveAndEnabled();
    if (!live) {
      if (a->id_ >= 0) {
        w.RemoveAgent(a->id_);
        a->id_ = -1;
      }
      // The goal itself is kept in hasDestination_ and destination_, so Join can resume it when
      // the agent is enabled again.
      a->requested_ = false;
      continue;
    }
    if (a->id_ < 0) {
      Join(*a);
      continue;
    }
    // Moved by something else (a tween, a new parent): continue from there.
    Vec3 p = a->transform().position();
    if (Distance(p, a->lastWritten_) > 1e-3f) {
      a->requested_ = false;
      if (w.Warp(a->id_, p)) {
        a->lastWritten_ = w.AgentPosition(a->id_);
        a->transform().SetPosition(a->lastWritten_);
        if (a->hasDestination_) w.SetDestination(a->id_, a->destination_);
      }
    }
    // Sent every frame so that changed settings take effect without the agent having to rejoin.
    w.SetAgentParams(a->id_, a->Params());
  }
  w.Update(dt);
  for (NavMeshAgent* a : agents_) {
    if (a->id_ < 0) continue;
    Vec3 p = w.AgentPosition(a->id_);
    a->transform().SetPosition(p);
    // Read back from the transform rather than taken from p, so that any rounding in the transform
    // is not mistaken for an outside move next frame.
    a->lastWritten_ = a->transform().position();
    // The goal ends here but requested_ stays set, which is why repeating the same goal after
    // arrival does nothing.
    if (a->hasDestination_ && !w.HasPath(a->id_)) a->hasDestination_ = false;
    if (a->updateRotation) {
      Vec3 v = w.AgentVelocity(a->id_);
      // Dropping the vertical part keeps the agent upright on slopes. The test below is on the
      // squared speed, so at 0.01 or slower the heading is left alone.
      v.y = 0;
      if (v.SqrLength() > 1e-4f) {
        Quat want = Quat::LookRotation(v);
        Quat cur = a->transform().rotation();
        float angle = Angle(cur, want);
        float step = a->angularSpeed * dt;
        // Turns by at most angularSpeed * dt degrees. At 120 degrees a second and dt 0.05 the step
        // is 6, so a 90 degree turn advances by 6/90 of the way. Taking want directly when the
        // angle is within the step also avoids dividing by a zero angle.
        a->transform().SetRotation(angle <= step ? want : Slerp(cur, want, step / angle));
      }
    }
  }
}

FP_REGISTER_TYPE(NavWalkable) {
  t.Field("center", &NavWalkable::center);
  t.Field("size", &NavWalkable::size);
}

// These are the same settings the copy constructor carries over; a new one has to be added in both
// places.
FP_REGISTER_TYPE(NavMeshAgent) {
  t.Field("speed", &NavMeshAgent::speed);
  t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
  t.Field("acceleration", &NavMeshAgent::acceleration);
  t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  t.Field("radius", &NavMeshAgent::radius);
  t.Field("height", &NavMeshAgent::height);
  t.Field("updateRotation", &NavMeshAgent::updateRotation);
}

FP_REGISTER_TYPE(NavMeshObstacle) {
  // Held as an int; Frame treats every value other than Cylinder as a box.
  t.Field("shape", &NavMeshObstacle::shape);
  t.Field("center", &NavMeshObstacle::center);
  t.Field("size", &NavMeshObstacle::size);
  t.Field("carve", &NavMeshObstacle::carve);
}

}  // namespace fp
