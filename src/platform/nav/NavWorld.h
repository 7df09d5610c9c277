// Navigation world: the walkable mesh of a level, the obstacles that carve it at run time and the
// crowd of agents (customers, staff) that walk on it.
//
// The scene layer owns the game objects and drives this world through plain handles: it builds the
// mesh from the level's walkable geometry, adds an agent per walking character, sets destinations
// and copies the agents' positions back to its objects after each Update(). Nothing here knows
// about scene objects, and no navigation library header leaks out of this file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace fp {

// How the walkable mesh is made from the geometry. Distances are metres, the slope is degrees.
struct NavBuildSettings {
  float agentRadius = 0.4f;     // the mesh keeps this far from walls and ledges
  float agentHeight = 2.0f;     // minimum free height above walkable ground
  float agentClimb = 0.4f;      // highest step that can be walked up
  float agentMaxSlope = 45.0f;  // steepest walkable slope
  float cellSize = 0.2f;        // horizontal voxel size
  float cellHeight = 0.1f;      // vertical voxel size
  int tileSize = 48;            // tile edge in cells (16..255); obstacles rebuild whole tiles
};

// Walkable triangles in world space (x right, y up, z forward). Triangles may be wound either way:
// every triangle is turned to face up before the mesh is made, so slopes, not windings, decide what
// is walkable. Walls and steep faces only block.
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle

  void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
  // Quad a-b-c-d (corners in order around the edge).
  void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  // A flat rectangle of size.x by size.z (size.y is ignored) centred at `center`, turned by `rot`.
  void AddPlane(Vec3 center, Vec3 size, Quat rot = Quat::Identity());
  // A closed box of full size `size`, centred at `center`, turned by `rot`. Its top is walkable,
  // its sides block.
  void AddBox(Vec3 center, Vec3 size, Quat rot = Quat::Identity());
  int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
};

// Movement of one agent, in the manner of the usual engine navigation agents. Units: metres,
// seconds, degrees.
struct NavAgentParams {
  float radius = 0.5f;
  float height = 2.0f;
  float speed = 3.5f;             // top speed
  float acceleration = 8.0f;      // how fast the speed may change
  float angularSpeed = 120.0f;    // turning speed, for the scene layer that turns the model
  float stoppingDistance = 0.0f;  // the agent counts as arrived this close to its destination
};

using NavAgentId = int;               // -1: no agent
using NavObstacleId = std::uint32_t;  // 0: no obstacle

class NavWorld {
 public:
  NavWorld();
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Builds the tiled mesh and its tile cache. Returns false, with the reason in *error (if given),
  // when the geometry or the settings yield no walkable polygon: empty, degenerate or non-finite
  // geometry, nothing walkable, an area too large to tile, settings out of range. Building again
  // replaces the mesh and drops every agent and obstacle.
  bool Build(const NavGeometry& geometry, const NavBuildSettings& settings, std::string* error);
  bool Built() const;

  // Baked meshes: what a build made, kept in a file so that a level loads its mesh instead of
  // building it. `Digest` names the geometry and settings a mesh is made from (and the format of
  // the bake); `Bake` returns the built mesh as bytes stamped with it (empty when not built);
  // `LoadBaked` replaces the world with a baked mesh, the same as a build of that geometry with
  // those settings would make, but only when `digest` matches the stamp and the bytes are whole:
  // otherwise it returns false with the reason in *why (a phrase about the file) and leaves the
  // world unbuilt.
  static std::uint64_t Digest(const NavGeometry& geometry, const NavBuildSettings& settings);
  std::string Bake(std::uint64_t digest) const;
  bool LoadBaked(const std::string& bytes, std::uint64_t digest, const NavBuildSettings& settings,
                 std::string* why);

  // Obstacles carve the mesh while present, grown by the mesh's agent radius so that agents keep
  // clear of them. A change is not in effect at once: Update() rebuilds one touched tile per call,
  // UpdateObstacles() rebuilds all of them now. Obstacles cannot move; remove and add again.
  // Returns 0 if the world is not built or the obstacle cannot be stored.
  NavObstacleId AddBoxObstacle(Vec3 center, Vec3 halfExtents, float yRotationDegrees = 0.0f);
  NavObstacleId AddCylinderObstacle(Vec3 bottomCenter, float radius, float height);
  void RemoveObstacle(NavObstacleId id);
  // Rebuilds every tile that pending obstacle changes touch (level load, tests).
  void UpdateObstacles();

  // Adds an agent at the nearest mesh point within `searchExtent` (half sizes of the search box)
  // of `position`. Returns -1 if the world is not built or no mesh is that near.
  NavAgentId AddAgent(Vec3 position, const NavAgentParams& params,
                      Vec3 searchExtent = {2.0f, 4.0f, 2.0f});
  void RemoveAgent(NavAgentId id);
  void SetAgentParams(NavAgentId id, const NavAgentParams& params);
  std::optional<NavAgentParams> AgentParams(NavAgentId id) const;

  // Sends the agent towards `target`. If the target cannot be reached the agent walks to the
  // nearest reachable point and stops there. Returns false (and changes nothing) if no mesh is near
  // the target at all. Calling this every frame with a slowly moving target is cheap: the path is
  // only searched again after the target has moved about a metre.
  bool SetDestination(NavAgentId id, Vec3 target);
  void ClearDestination(NavAgentId id);
  // True from SetDestination until the agent arrives or the destination is cleared or lost.
  // Arrived: within max(stoppingDistance, 0.1 m) of the end of its path, or within its radius of
  // that and no longer getting closer for half a second (an end on the mesh border, which a wide
  // agent keeps off).
  bool HasPath(NavAgentId id) const;
  // The mesh point the agent is heading for, while HasPath().
  std::optional<Vec3> Destination(NavAgentId id) const;
  // Teleports the agent to the nearest mesh point within the default search box of `position`.
  // Its destination, if any, is kept. Returns false (agent untouched) if no mesh is near.
  bool Warp(NavAgentId id, Vec3 position);
  // Position on the mesh surface, and velocity. Zero for an unknown id.
  Vec3 AgentPosition(NavAgentId id) const;
  Vec3 AgentVelocity(NavAgentId id) const;
  bool HasAgent(NavAgentId id) const;
  int AgentCount() const;

  // Advances obstacle tile rebuilds and the crowd by `dt` seconds (clamped to 0.1 s; a step that
  // is not a positive number moves nobody).
  void Update(float dt);

  // Nearest mesh point within `extent` (half sizes) of `p`.
  std::optional<Vec3> NearestPoint(Vec3 p, Vec3 extent = {2.0f, 4.0f, 2.0f}) const;
  // Straight path from `from` to `to` (both snapped to the mesh) as its corner points, start and
  // end included. Returns true only if the path reaches `to`; when it cannot, `corners` still
  // holds the path to the nearest reachable point and the result is false.
  bool FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fp
