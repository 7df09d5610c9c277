// Navigation: walkable surfaces, agents and obstacles on the scene's navigation mesh.
//
// The mesh is built once when the scene loads, from every object that carries a NavWalkable (its
// box, in world space). Agents join the crowd while they are enabled and active, drive their
// object's transform in the navigation phase of the frame, and are warped when something else
// moves the transform. Obstacles carve the mesh while they are enabled and active.
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Scene.h"
#include "platform/nav/NavWorld.h"

namespace fp {

// Marks an object as ground that customers can walk on; `size` is its box before scaling.
class NavWalkable : public Component {
 public:
  Vec3 center{};
  Vec3 size{1, 1, 1};
};

class NavMeshAgent : public Component {
 public:
  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& o);
  ~NavMeshAgent() override;

  float speed = 3.5f;
  float angularSpeed = 120.0f;
  float acceleration = 8.0f;
  float stoppingDistance = 0.0f;
  float radius = 0.5f;
  float height = 2.0f;
  bool updateRotation = true;

  // Sets the goal. An unreachable goal sends the agent to the nearest reachable point. Returns
  // false when no point of the mesh is near the goal.
  bool SetDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  // True while a destination is set and not yet reached.
  bool hasPath() const;
  void ResetPath();
  bool Warp(Vec3 position);
  // Whether the agent is in the crowd (enabled, active, and on the mesh).
  bool isOnNavMesh() const { return id_ >= 0; }
  Vec3 velocity() const;
  float remainingDistance() const;
  bool MakesBody() const override { return true; }

 protected:
  void OnAttach() override;

 private:
  friend class NavigationSystem;
  NavAgentParams Params() const;
  NavAgentId id_ = -1;
  bool hasDestination_ = false;
  bool requested_ = false;  // the crowd was given destination_ since the agent last joined
  Vec3 destination_{};
  Vec3 lastWritten_{};
  bool warnedOffMesh_ = false;
};

enum class ObstacleShape { Box = 0, Cylinder = 1 };

class NavMeshObstacle : public Component {
 public:
  NavMeshObstacle() = default;
  NavMeshObstacle(const NavMeshObstacle& o)
      : Component(o), shape(o.shape), center(o.center), size(o.size), carve(o.carve) {}
  ~NavMeshObstacle() override;

  int shape = static_cast<int>(ObstacleShape::Box);
  Vec3 center{};
  Vec3 size{1, 1, 1};  // box extents; a cylinder uses x as diameter and y as height
  bool carve = true;

 protected:
  void OnAttach() override;

 private:
  friend class NavigationSystem;
  NavObstacleId id_ = 0;
  Vec3 placedAt_{};
};

class NavigationSystem : public SceneSystem {
 public:
  explicit NavigationSystem(Scene& scene);
  NavBuildSettings& settings() { return settings_; }
  // Builds the mesh from the scene's walkable objects; true (and no mesh) when there are none.
  // With a baked file set, the mesh is loaded from it instead when it was baked from the same
  // walkable geometry and settings; a missing, stale or damaged file is never trusted: the mesh
  // is built and the log says why.
  bool Build(std::string* error);
  void SetBakedFile(std::string path) { bakedFile_ = std::move(path); }
  const std::string& bakedFile() const { return bakedFile_; }
  // How the last Build went with the baked file.
  enum class Baked { NotAsked, Loaded, Missing, Refused };
  Baked baked() const { return baked_; }
  const std::string& bakedRefusal() const { return bakedRefusal_; }
  // The built mesh as a baked file's bytes (empty when there is no mesh).
  std::string Bake() const;
  void Add(NavMeshAgent& a);
  void Remove(NavMeshAgent& a);
  void Add(NavMeshObstacle& o);
  void Remove(NavMeshObstacle& o);
  void Frame(float dt);

 private:
  void Join(NavMeshAgent& a);
  bool Geometry(NavGeometry& g) const;
  Scene& scene_;
  NavBuildSettings settings_;
  std::string bakedFile_;
  Baked baked_ = Baked::NotAsked;
  std::string bakedRefusal_;
  std::vector<NavMeshAgent*> agents_;
  std::vector<NavMeshObstacle*> obstacles_;
};

}  // namespace fp
