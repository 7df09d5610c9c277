#include "platform/nav/NavWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourStatus.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <unordered_map>
#include <utility>

namespace fp {

// ---------------------------------------------------------------------------------------------
// Geometry helpers

void NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
  const int base = static_cast<int>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void NavGeometry::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c, d});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavGeometry::AddPlane(Vec3 center, Vec3 size, Quat rot) {
  const float hx = size.x * 0.5f, hz = size.z * 0.5f;
  auto corner = [&](float x, float z) { return center + rot.Rotate({x, 0.0f, z}); };
  AddQuad(corner(-hx, -hz), corner(-hx, hz), corner(hx, hz), corner(hx, -hz));
}

void NavGeometry::AddBox(Vec3 center, Vec3 size, Quat rot) {
  const Vec3 h = size * 0.5f;
  const int base = static_cast<int>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    const Vec3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    vertices.push_back(center + rot.Rotate(local));
  }
  // Corner i has x from bit 0, y from bit 1, z from bit 2.
  static constexpr int kFaces[6][4] = {
      {2, 6, 7, 3},  // top
      {0, 1, 5, 4},  // bottom
      {0, 2, 3, 1},  // back (-z)
      {4, 5, 7, 6},  // front (+z)
      {0, 4, 6, 2},  // left (-x)
      {1, 3, 7, 5},  // right (+x)
  };
  for (const auto& f : kFaces) {
    indices.insert(indices.end(),
                   {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
  }
}

namespace {

// Polygon flags. The default query filter only passes polygons with a flag it includes, so every
// walkable polygon gets kFlagWalk.
constexpr unsigned short kFlagWalk = 0x01;
constexpr unsigned char kAreaGround = 0;

constexpr int kMaxLayersPerTile = 32;
constexpr int kMaxTileBits = 12;  // leaves at least 10 bits (1024) for the polygons of a tile
constexpr int kMaxGridTiles = 1 << 16;
constexpr int kMaxObstacles = 1024;
constexpr int kInitialCrowdCapacity = 128;
constexpr int kQueryNodes = 4096;
constexpr int kMaxPathPolys = 1024;
constexpr float kMaxStep = 0.1f;          // longest crowd step, seconds
constexpr float kArriveEpsilon = 0.1f;    // arrival distance when stoppingDistance is 0
constexpr float kRepathDistance = 1.0f;   // target move that asks for a new path search
constexpr float kMinBrakeSpeed = 0.3f;    // braking never crawls slower than this
constexpr float kProgressStep = 0.02f;    // getting this much closer to the end is progress
constexpr float kStallTime = 0.5f;        // seconds without progress that end a walk near its end
constexpr float kMaxCoordinate = 1.0e5f;  // metres from the origin
// How every agent walks. An agent with nowhere to go (seated, waiting, parked) leaves out the
// obstacle avoidance: with no wish to move, its sampled velocity is only a sidestep, and it is
// the costliest part of the crowd's update. Walkers still steer round it.
constexpr unsigned char kWalkFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                     DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                                     DT_CROWD_SEPARATION;
constexpr unsigned char kStillFlags = kWalkFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE;
const Vec3 kDestinationExtent{2.0f, 4.0f, 2.0f};
const Vec3 kRecoverExtent{6.0f, 2.0f, 6.0f};

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(float f) {
  return std::isfinite(f);
}
float Dist2D(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}
Vec3 ToVec(const float* p) {
  return {p[0], p[1], p[2]};
}

// Tile layers are stored uncompressed: the level is small and memory is cheap next to the time a
// compressor would cost on every obstacle change.
struct PassThroughCompressor final : dtTileCacheCompressor {
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize,
                      unsigned char* buffer, const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

// Gives every polygon of a rebuilt tile its area and flags.
struct MeshProcess final : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas,
               unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) {
      if (polyAreas[i] == DT_TILECACHE_WALKABLE_AREA) polyAreas[i] = kAreaGround;
      polyFlags[i] = kFlagWalk;
    }
  }
};

struct NavMeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct TileCacheDeleter {
  void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct CrowdDeleter {
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct LayerSetDeleter {
  void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// A built tile layer waiting to be handed to the tile cache.
struct LayerData {
  unsigned char* data = nullptr;
  int size = 0;
};

void SetError(std::string* error, std::string msg) {
  if (error) *error = std::move(msg);
}

// What every tile of one build reads.
struct TileInput {
  const rcConfig& cfg;
  const std::vector<float>& verts;
  int nverts;
  const std::vector<int>& tris;
  const std::vector<unsigned char>& areas;
  Vec3 bmin, bmax;
  float tileWorld;
  float border;
};

// Voxelises the triangles `list` of tile (tx, ty) and appends its height layers to `out`.
bool RasterizeTile(rcContext& ctx, const TileInput& in, int tx, int ty,
                   const std::vector<int>& list, dtTileCacheCompressor& compressor,
                   std::vector<LayerData>& out, std::string& error) {
  rcConfig tcfg = in.cfg;
  tcfg.bmin[0] = in.bmin.x + static_cast<float>(tx) * in.tileWorld - in.border;
  tcfg.bmin[1] = in.bmin.y;
  tcfg.bmin[2] = in.bmin.z + static_cast<float>(ty) * in.tileWorld - in.border;
  tcfg.bmax[0] = in.bmin.x + static_cast<float>(tx + 1) * in.tileWorld + in.border;
  tcfg.bmax[1] = in.bmax.y;
  tcfg.bmax[2] = in.bmin.z + static_cast<float>(ty + 1) * in.tileWorld + in.border;

  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, tcfg.width, tcfg.height, tcfg.bmin, tcfg.bmax,
                                     tcfg.cs, tcfg.ch)) {
    error = "nav build: out of memory for a tile's height field";
    return false;
  }
  std::vector<int> localTris;
  std::vector<unsigned char> localAreas;
  localTris.reserve(list.size() * 3);
  localAreas.reserve(list.size());
  for (int t : list) {
    const size_t k = static_cast<size_t>(t) * 3;
    localTris.insert(localTris.end(), {in.tris[k], in.tris[k + 1], in.tris[k + 2]});
    localAreas.push_back(in.areas[static_cast<size_t>(t)]);
  }
  if (!rcRasterizeTriangles(&ctx, in.verts.data(), in.nverts, localTris.data(), localAreas.data(),
                            static_cast<int>(localAreas.size()), *solid, tcfg.walkableClimb)) {
    error = "nav build: rasterising a tile failed";
    return false;
  }
  rcFilterLowHangingWalkableObstacles(&ctx, tcfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, tcfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf ||
      !rcBuildCompactHeightfield(&ctx, tcfg.walkableHeight, tcfg.walkableClimb, *solid, *chf)) {
    error = "nav build: building a compact height field failed";
    return false;
  }
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, tcfg.walkableRadius, *chf)) {
    error = "nav build: eroding the walkable area failed";
    return false;
  }
  std::unique_ptr<rcHeightfieldLayerSet, LayerSetDeleter> lset(rcAllocHeightfieldLayerSet());
  if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, tcfg.borderSize, tcfg.walkableHeight, *lset)) {
    error = "nav build: building height layers failed";
    return false;
  }
  for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
    const rcHeightfieldLayer& layer = lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = ty;
    header.tlayer = i;
    dtVcopy(header.bmin, layer.bmin);
    dtVcopy(header.bmax, layer.bmax);
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    LayerData data;
    if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas,
                                             layer.cons, &data.data, &data.size))) {
      error = "nav build: storing a tile layer failed";
      return false;
    }
    out.push_back(data);
  }
  return true;
}

// The steps of a build. Each returns false with a message in `error` when the build cannot go on.

// Built tile layers on their way to the tile cache; whatever the cache has not taken is freed.
struct LayerList {
  std::vector<LayerData> layers;
  LayerList() = default;
  LayerList(const LayerList&) = delete;
  LayerList& operator=(const LayerList&) = delete;
  ~LayerList() {
    for (LayerData& l : layers) dtFree(l.data);
  }
};

// The geometry as Recast reads it, and the settings and tile grid derived for it.
struct BuildInput {
  std::vector<float> verts;
  int nverts = 0;
  std::vector<int> tris;
  std::vector<unsigned char> areas;  // per triangle: walkable or not
  Vec3 bmin, bmax;
  rcConfig cfg{};
  float tileWorld = 0, border = 0;  // a tile's side and its border, in metres
  int tw = 0, th = 0;               // tiles along x and z
  int ntris() const { return static_cast<int>(tris.size() / 3); }
};

bool CheckSettings(const NavBuildSettings& s, std::string& error) {
  auto inRange = [](float v, float lo, float hi) { return Finite(v) && v >= lo && v <= hi; };
  if (!inRange(s.cellSize, 0.01f, 10.0f) || !inRange(s.cellHeight, 0.01f, 10.0f)) {
    error = "nav build: cell size and cell height must be between 0.01 and 10";
    return false;
  }
  if (!inRange(s.agentRadius, 0.0f, 50.0f) || !inRange(s.agentHeight, 0.01f, 100.0f) ||
      !inRange(s.agentClimb, 0.0f, 100.0f) || !inRange(s.agentMaxSlope, 0.0f, 89.9f)) {
    error = "nav build: agent radius, height, climb or slope out of range";
    return false;
  }
  if (s.tileSize < 16 || s.tileSize > 255) {
    error = "nav build: tile size must be between 16 and 255 cells";
    return false;
  }
  return true;
}

// Checked copy of the geometry: every triangle turned to face up (Recast walks on triangles
// whose normal, by its winding, points up), degenerate ones dropped; bounds of what is kept.
bool CopyGeometry(const NavGeometry& geo, BuildInput& in, std::string& error) {
  const int nverts = static_cast<int>(geo.vertices.size());
  if (geo.indices.empty() || nverts == 0) {
    error = "nav build: the geometry is empty";
    return false;
  }
  if (geo.indices.size() % 3 != 0) {
    error = "nav build: the index count is not a multiple of 3";
    return false;
  }
  in.nverts = nverts;
  in.verts.reserve(geo.vertices.size() * 3);
  in.bmin = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
  in.bmax = -in.bmin;
  for (const Vec3& v : geo.vertices) {
    if (!Finite(v)) {
      error = "nav build: the geometry has a vertex that is not a finite number";
      return false;
    }
    if (std::fabs(v.x) > kMaxCoordinate || std::fabs(v.y) > kMaxCoordinate ||
        std::fabs(v.z) > kMaxCoordinate) {
      error = "nav build: the geometry reaches too far from the origin (over 100 km)";
      return false;
    }
    in.verts.insert(in.verts.end(), {v.x, v.y, v.z});
  }
  in.tris.reserve(geo.indices.size());
  for (size_t i = 0; i < geo.indices.size(); i += 3) {
    int a = geo.indices[i], b = geo.indices[i + 1], c = geo.indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= nverts || b >= nverts || c >= nverts) {
      error = "nav build: triangle " + std::to_string(i / 3) + " has an index out of range";
      return false;
    }
    const Vec3 n = Cross(geo.vertices[b] - geo.vertices[a], geo.vertices[c] - geo.vertices[a]);
    if (n.SqrLength() < 1e-12f) continue;
    if (n.y < 0) std::swap(b, c);
    in.tris.insert(in.tris.end(), {a, b, c});
    for (int k : {a, b, c}) {
      const Vec3& v = geo.vertices[k];
      in.bmin = {std::min(in.bmin.x, v.x), std::min(in.bmin.y, v.y), std::min(in.bmin.z, v.z)};
      in.bmax = {std::max(in.bmax.x, v.x), std::max(in.bmax.y, v.y), std::max(in.bmax.z, v.z)};
    }
  }
  if (in.ntris() == 0) {
    error = "nav build: every triangle of the geometry is degenerate";
    return false;
  }
  return true;
}

bool MarkWalkable(const NavBuildSettings& s, BuildInput& in, std::string& error) {
  rcContext ctx(false);
  in.areas.assign(static_cast<size_t>(in.ntris()), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, s.agentMaxSlope, in.verts.data(), in.nverts, in.tris.data(),
                          in.ntris(), in.areas.data());
  if (std::none_of(in.areas.begin(), in.areas.end(),
                   [](unsigned char a) { return a != RC_NULL_AREA; })) {
    error = "nav build: no triangle of the geometry is flat enough to walk on";
    return false;
  }
  return true;
}

// Recast's settings for the agent, and the grid of tiles over the geometry's bounds.
bool PlanTiles(const NavBuildSettings& s, BuildInput& in, std::string& error) {
  rcConfig& cfg = in.cfg;
  cfg = rcConfig{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  cfg.tileSize = s.tileSize;
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  if ((in.bmax.y - in.bmin.y) / cfg.ch > 8000.0f) {
    error = "nav build: the geometry is too tall for the cell height";
    return false;
  }
  // A little head room so that flat ground is not on the top edge of the field.
  in.bmax.y += s.agentHeight;

  in.tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float tilesX = std::ceil((in.bmax.x - in.bmin.x) / in.tileWorld);
  const float tilesZ = std::ceil((in.bmax.z - in.bmin.z) / in.tileWorld);
  if (tilesX * tilesZ > static_cast<float>(kMaxGridTiles)) {
    error = "nav build: the geometry covers too large an area for this cell size";
    return false;
  }
  in.tw = std::max(1, static_cast<int>(tilesX));
  in.th = std::max(1, static_cast<int>(tilesZ));
  in.border = static_cast<float>(cfg.borderSize) * cfg.cs;
  return true;
}

// Which triangles each tile (with its border) needs.
std::vector<std::vector<int>> TrianglesPerTile(const BuildInput& in) {
  std::vector<std::vector<int>> tileTris(static_cast<size_t>(in.tw * in.th));
  auto tileOf = [&](float w, float origin, int count) {
    return std::clamp(static_cast<int>(std::floor((w - origin) / in.tileWorld)), 0, count - 1);
  };
  for (int t = 0; t < in.ntris(); ++t) {
    float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    float hi[2] = {-lo[0], -lo[1]};
    for (int k = 0; k < 3; ++k) {
      const float* v = &in.verts[static_cast<size_t>(in.tris[t * 3 + k]) * 3];
      lo[0] = std::min(lo[0], v[0]);
      lo[1] = std::min(lo[1], v[2]);
      hi[0] = std::max(hi[0], v[0]);
      hi[1] = std::max(hi[1], v[2]);
    }
    const int x0 = tileOf(lo[0] - in.border, in.bmin.x, in.tw);
    const int x1 = tileOf(hi[0] + in.border, in.bmin.x, in.tw);
    const int z0 = tileOf(lo[1] - in.border, in.bmin.z, in.th);
    const int z1 = tileOf(hi[1] + in.border, in.bmin.z, in.th);
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) tileTris[static_cast<size_t>(z * in.tw + x)].push_back(t);
  }
  return tileTris;
}

// Rasterises each tile into height layers, the form the tile cache keeps and rebuilds from.
// Tiles are independent, so the work is shared between a few threads.
bool RasterizeTiles(const BuildInput& in, const std::vector<std::vector<int>>& tileTris,
                    dtTileCacheCompressor& compressor, LayerList& out, std::string& error) {
  const int tileCount = in.tw * in.th;
  std::vector<std::vector<LayerData>> tileLayers(static_cast<size_t>(tileCount));
  std::vector<std::string> tileErrors(static_cast<size_t>(tileCount));
  std::atomic<int> nextTile{0};
  std::atomic<bool> failed{false};
  auto worker = [&] {
    rcContext wctx(false);
    TileInput tin{in.cfg,  in.verts, in.nverts,    in.tris,  in.areas,
                  in.bmin, in.bmax,  in.tileWorld, in.border};
    for (int t = nextTile++; t < tileCount && !failed; t = nextTile++) {
      const size_t ti = static_cast<size_t>(t);
      if (tileTris[ti].empty()) continue;
      if (!RasterizeTile(wctx, tin, t % in.tw, t / in.tw, tileTris[ti], compressor, tileLayers[ti],
                         tileErrors[ti]))
        failed = true;
    }
  };
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  std::vector<std::thread> pool;
  for (int i = 1; i < std::min(threads, tileCount); ++i) pool.emplace_back(worker);
  worker();
  for (std::thread& t : pool) t.join();

  for (auto& tl : tileLayers) out.layers.insert(out.layers.end(), tl.begin(), tl.end());
  if (failed) {
    for (const std::string& e : tileErrors) {
      if (!e.empty()) {
        error = e;
        break;
      }
    }
    return false;
  }
  if (out.layers.empty()) {
    error = "nav build: nothing in the geometry is walkable for an agent of this size";
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct NavWorld::Impl {
  struct Agent {
    int crowdIdx = -1;
    NavAgentParams params;
    bool hasDest = false;
    Vec3 goal;  // destination, on the mesh
    dtPolyRef goalRef = 0;
    Vec3 searched;             // goal when the path was last searched
    bool goalPending = false;  // goal moved a little; the corridor end still has to follow
    float bestLeft = std::numeric_limits<float>::infinity();  // closest it has come to the end
    float stalled = 0;                                        // seconds without getting closer
  };

  NavBuildSettings settings;
  PassThroughCompressor compressor;
  dtTileCacheAlloc alloc;
  MeshProcess meshProcess;
  std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtTileCache, TileCacheDeleter> cache;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  dtQueryFilter filter;
  int crowdCapacity = 0;
  float crowdMaxRadius = 1.0f;
  std::unordered_map<NavAgentId, Agent> agents;
  NavAgentId nextAgentId = 0;

  void Reset() {
    agents.clear();
    crowd.reset();
    query.reset();
    cache.reset();
    mesh.reset();
    crowdCapacity = 0;
  }

  bool Built() const { return crowd != nullptr; }

  // Nearest polygon and point, or no reference when nothing is within `extent`. Detour may report
  // success with a zero reference, so the reference is what counts.
  std::pair<dtPolyRef, Vec3> Nearest(Vec3 p, Vec3 extent) const {
    if (!query || !Finite(p) || !Finite(extent)) return {0, {}};
    const float center[3] = {p.x, p.y, p.z};
    const float ext[3] = {std::fabs(extent.x), std::fabs(extent.y), std::fabs(extent.z)};
    dtPolyRef ref = 0;
    float nearest[3] = {p.x, p.y, p.z};
    if (dtStatusFailed(query->findNearestPoly(center, ext, &filter, &ref, nearest))) return {0, {}};
    return {ref, ToVec(nearest)};
  }

  static dtCrowdAgentParams CrowdParams(const NavAgentParams& p) {
    dtCrowdAgentParams cp{};
    cp.radius = std::max(0.0f, p.radius);
    cp.height = std::max(0.01f, p.height);
    cp.maxSpeed = std::max(0.0f, p.speed);
    cp.maxAcceleration = std::max(0.0f, p.acceleration);
    cp.collisionQueryRange = cp.radius * 12.0f + 0.5f;
    cp.pathOptimizationRange = cp.radius * 30.0f + 2.0f;
    cp.separationWeight = 2.0f;
    cp.updateFlags = kWalkFlags;
    cp.obstacleAvoidanceType = 0;
    cp.queryFilterType = 0;
    cp.userData = nullptr;
    return cp;
  }

  static NavAgentParams Sanitised(NavAgentParams p) {
    auto fix = [](float& v, float fallback, float lo) {
      if (!Finite(v)) v = fallback;
      v = std::max(v, lo);
    };
    const NavAgentParams d;
    fix(p.radius, d.radius, 0.0f);
    fix(p.height, d.height, 0.01f);
    fix(p.speed, d.speed, 0.0f);
    fix(p.acceleration, d.acceleration, 0.0f);
    fix(p.angularSpeed, d.angularSpeed, 0.0f);
    fix(p.stoppingDistance, d.stoppingDistance, 0.0f);
    return p;
  }

  bool MakeCrowd(int capacity) {
    std::unique_ptr<dtCrowd, CrowdDeleter> c(dtAllocCrowd());
    if (!c || !c->init(capacity, crowdMaxRadius, mesh.get())) return false;
    // Medium-quality avoidance: good enough for shoppers, cheap enough for a full square.
    dtObstacleAvoidanceParams ap = *c->getObstacleAvoidanceParams(0);
    ap.velBias = 0.5f;
    ap.adaptiveDivs = 5;
    ap.adaptiveRings = 2;
    ap.adaptiveDepth = 2;
    c->setObstacleAvoidanceParams(0, &ap);
    *c->getEditableFilter(0) = filter;
    crowd = std::move(c);
    crowdCapacity = capacity;
    return true;
  }

  // Adds the agent to the crowd at `pos`, which is already on the mesh. Returns the crowd index.
  int AddToCrowd(Vec3 pos, const NavAgentParams& params) {
    const float p[3] = {pos.x, pos.y, pos.z};
    const dtCrowdAgentParams cp = CrowdParams(params);
    int idx = crowd->addAgent(p, &cp);
    if (idx < 0) {
      if (!GrowCrowd()) return -1;
      idx = crowd->addAgent(p, &cp);
      if (idx < 0) return -1;
    }
    if (crowd->getAgent(idx)->state == DT_CROWDAGENT_STATE_INVALID) {
      crowd->removeAgent(idx);
      return -1;
    }
    return idx;
  }

  // The crowd has a fixed size; a full one is replaced by one twice as large holding the same
  // agents where they stand.
  bool GrowCrowd() {
    std::vector<std::pair<NavAgentId, Vec3>> places;
    for (auto& [id, a] : agents) places.emplace_back(id, ToVec(crowd->getAgent(a.crowdIdx)->npos));
    auto old = std::move(crowd);
    if (!MakeCrowd(crowdCapacity * 2)) {
      crowd = std::move(old);
      return false;
    }
    for (auto& [id, pos] : places) {
      Agent& a = agents[id];
      const float p[3] = {pos.x, pos.y, pos.z};
      const dtCrowdAgentParams cp = CrowdParams(a.params);
      a.crowdIdx = crowd->addAgent(p, &cp);
      if (a.hasDest) RequestPath(a);
    }
    return true;
  }

  Agent* Find(NavAgentId id) {
    auto it = agents.find(id);
    return it == agents.end() || it->second.crowdIdx < 0 ? nullptr : &it->second;
  }
  const Agent* Find(NavAgentId id) const {
    auto it = agents.find(id);
    return it == agents.end() || it->second.crowdIdx < 0 ? nullptr : &it->second;
  }

  // Starts a fresh path search to the agent's goal.
  void RequestPath(Agent& a) {
    if (!query->isValidPolyRef(a.goalRef, &filter)) {
      auto [ref, p] = Nearest(a.goal, kDestinationExtent);
      if (!ref) {
        a.hasDest = false;
        crowd->resetMoveTarget(a.crowdIdx);
        return;
      }
      a.goalRef = ref;
      a.goal = p;
    }
    const float t[3] = {a.goal.x, a.goal.y, a.goal.z};
    crowd->requestMoveTarget(a.crowdIdx, a.goalRef, t);
    a.searched = a.goal;
    a.goalPending = false;
    ResetProgress(a);
  }

  // Moves the end of a valid corridor to the goal without a new search. The crowd's own target is
  // set to the goal too, so its periodic replanning aims at the right place.
  void FollowGoal(Agent& a) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIdx);
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    const float t[3] = {a.goal.x, a.goal.y, a.goal.z};
    if (ag->corridor.getPathCount() > 0 &&
        ag->corridor.moveTargetPosition(t, query.get(), &filter)) {
      ag->targetRef = a.goalRef;
      dtVcopy(ag->targetPos, t);
      a.goalPending = false;
    } else {
      RequestPath(a);
    }
  }

  // Path length still to walk, along the agent's corners; infinite while the end is out of view.
  static float RemainingDistance(const dtCrowdAgent* ag) {
    if (ag->ncorners == 0) return Dist2D(ag->npos, ag->corridor.getTarget());
    if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
      return std::numeric_limits<float>::infinity();
    float d = Dist2D(ag->npos, &ag->cornerVerts[0]);
    for (int i = 1; i < ag->ncorners; ++i)
      d += Dist2D(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
    return d;
  }

  // True when `goal` is within the agent's arrival distance in plain view on the mesh.
  bool AlreadyThere(const Agent& a, Vec3 goal) const {
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIdx);
    const float g[3] = {goal.x, goal.y, goal.z};
    if (Dist2D(ag->npos, g) > std::max(a.params.stoppingDistance, kArriveEpsilon)) return false;
    const dtPolyRef start = ag->corridor.getFirstPoly();
    if (!start) return false;
    float t = 0, normal[3];
    int n = 0;
    dtPolyRef polys[16];
    if (dtStatusFailed(query->raycast(start, ag->npos, g, &filter, &t, normal, polys, &n, 16)))
      return false;
    return t >= 1.0f;
  }

  // Brakes ahead of the stopping distance so that the agent comes to rest there instead of
  // coasting past it; the crowd's own slow-down only starts two radii before the end.
  void Brake(Agent& a) {
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIdx);
    float speed = a.params.speed;
    if (a.hasDest && !a.goalPending && a.params.stoppingDistance > kArriveEpsilon &&
        ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      const float left = std::max(0.0f, RemainingDistance(ag) - a.params.stoppingDistance);
      const float brake = std::sqrt(2.0f * a.params.acceleration * left);
      speed = std::min(speed, std::max(brake, kMinBrakeSpeed));
    }
    const unsigned char flags =
        ag->targetState == DT_CROWDAGENT_TARGET_NONE ? kStillFlags : kWalkFlags;
    if (speed != ag->params.maxSpeed || flags != ag->params.updateFlags) {
      dtCrowdAgentParams cp = ag->params;
      cp.maxSpeed = speed;
      cp.updateFlags = flags;
      crowd->updateAgentParameters(a.crowdIdx, &cp);
    }
  }

  // An agent whose polygon vanished (an obstacle landed on it, a tile was rebuilt under it) is put
  // back on the nearest mesh point.
  void Recover(Agent& a) {
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIdx);
    auto [ref, p] = Nearest(ToVec(ag->npos), kRecoverExtent);
    if (!ref) return;
    crowd->removeAgent(a.crowdIdx);
    a.crowdIdx = AddToCrowd(p, a.params);
    if (a.crowdIdx >= 0 && a.hasDest) RequestPath(a);
  }

  static void ResetProgress(Agent& a) {
    a.bestLeft = std::numeric_limits<float>::infinity();
    a.stalled = 0;
  }

  // Arrived: close enough to the end of the path, or near it and no longer getting closer. The
  // second covers an end the agent cannot quite reach: the nearest point to an unreachable goal
  // lies on the mesh border, and an agent wider than the mesh's radius keeps off the border.
  bool Arrived(Agent& a, const dtCrowdAgent* ag, float dt) {
    const float left = RemainingDistance(ag);
    const float close = std::max(a.params.stoppingDistance, kArriveEpsilon);
    if (left <= close) return true;
    if (left < a.bestLeft - kProgressStep) {
      a.bestLeft = left;
      a.stalled = 0;
      return false;
    }
    a.stalled += dt;
    return a.stalled >= kStallTime && left <= close + a.params.radius + kArriveEpsilon;
  }

  void AfterStep(float dt) {
    std::vector<NavAgentId> lost;
    for (auto& [id, a] : agents) {
      if (a.crowdIdx < 0) continue;
      const dtCrowdAgent* ag = crowd->getAgent(a.crowdIdx);
      if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        Recover(a);
        if (a.crowdIdx < 0) lost.push_back(id);
        continue;
      }
      if (!a.hasDest) continue;
      if (ag->targetState == DT_CROWDAGENT_TARGET_NONE ||
          ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        a.hasDest = false;  // the crowd gave up: the goal's polygon is gone
        continue;
      }
      if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || a.goalPending) continue;
      if (Arrived(a, ag, dt)) {
        a.hasDest = false;
        crowd->resetMoveTarget(a.crowdIdx);
      }
    }
    for (NavAgentId id : lost) agents.erase(id);
  }

  // Builds the mesh, its tile cache, the query and the crowd; on failure leaves none of them.
  bool Build(const NavGeometry& geo, const NavBuildSettings& s, std::string* error);
  bool MakeMesh(const BuildInput& in, LayerList& layers, std::string& error);
  bool MakeTileCache(const BuildInput& in, int maxTiles, LayerList& layers, std::string& error);
  bool MakeNavMesh(const BuildInput& in, int maxTiles, int tileBits, std::string& error);
  bool InitTileCache(const dtTileCacheParams& tcp, std::string& error);
  bool InitNavMesh(const dtNavMeshParams& mp, int tw, int th, std::string& error);
  bool LoadBaked(const std::string& bytes, std::uint64_t digest, const NavBuildSettings& s,
                 std::string& why);

  // How the mesh was laid out, for a bake.
  dtTileCacheParams cacheParams{};
  dtNavMeshParams meshParams{};
  int tilesX = 0, tilesZ = 0;
  bool MakeQueryAndCrowd(std::string& error);
};

// ---------------------------------------------------------------------------------------------
// Building

bool NavWorld::Impl::Build(const NavGeometry& geo, const NavBuildSettings& s, std::string* error) {
  Reset();
  settings = s;
  std::string why;
  BuildInput in;
  LayerList layers;
  bool built = CheckSettings(s, why) && CopyGeometry(geo, in, why) && MarkWalkable(s, in, why) &&
               PlanTiles(s, in, why) &&
               RasterizeTiles(in, TrianglesPerTile(in), compressor, layers, why) &&
               MakeMesh(in, layers, why) && MakeQueryAndCrowd(why);
  if (!built) {
    Reset();
    SetError(error, std::move(why));
  }
  return built;
}

// The tile cache, given every layer, and the navigation mesh built from it.
bool NavWorld::Impl::MakeMesh(const BuildInput& in, LayerList& layers, std::string& error) {
  const int maxTiles =
      std::max(8, static_cast<int>(dtNextPow2(static_cast<unsigned>(layers.layers.size()))));
  const int tileBits = static_cast<int>(dtIlog2(static_cast<unsigned>(maxTiles)));
  if (tileBits > kMaxTileBits) {
    error = "nav build: the geometry makes too many tiles (" +
            std::to_string(layers.layers.size()) + "); use a larger tile or cell size";
    return false;
  }
  return MakeTileCache(in, maxTiles, layers, error) && MakeNavMesh(in, maxTiles, tileBits, error);
}

bool NavWorld::Impl::MakeTileCache(const BuildInput& in, int maxTiles, LayerList& layers,
                                   std::string& error) {
  dtTileCacheParams tcp{};
  tcp.orig[0] = in.bmin.x;
  tcp.orig[1] = in.bmin.y;
  tcp.orig[2] = in.bmin.z;
  tcp.cs = in.cfg.cs;
  tcp.ch = in.cfg.ch;
  tcp.width = in.cfg.tileSize;
  tcp.height = in.cfg.tileSize;
  tcp.walkableHeight = settings.agentHeight;
  tcp.walkableRadius = settings.agentRadius;
  tcp.walkableClimb = settings.agentClimb;
  tcp.maxSimplificationError = in.cfg.maxSimplificationError;
  tcp.maxTiles = maxTiles;
  tcp.maxObstacles = kMaxObstacles;
  if (!InitTileCache(tcp, error)) return false;
  for (LayerData& l : layers.layers) {
    if (dtStatusFailed(cache->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      error = "nav build: the tile cache is full";
      return false;
    }
    l.data = nullptr;  // owned by the cache now
  }
  return true;
}

bool NavWorld::Impl::InitTileCache(const dtTileCacheParams& tcp, std::string& error) {
  cache.reset(dtAllocTileCache());
  if (!cache || dtStatusFailed(cache->init(&tcp, &alloc, &compressor, &meshProcess))) {
    error = "nav build: the tile cache could not be set up";
    return false;
  }
  cacheParams = tcp;
  return true;
}

bool NavWorld::Impl::MakeNavMesh(const BuildInput& in, int maxTiles, int tileBits,
                                 std::string& error) {
  dtNavMeshParams mp{};
  mp.orig[0] = in.bmin.x;
  mp.orig[1] = in.bmin.y;
  mp.orig[2] = in.bmin.z;
  mp.tileWidth = in.tileWorld;
  mp.tileHeight = in.tileWorld;
  mp.maxTiles = maxTiles;
  mp.maxPolys = 1 << (22 - tileBits);
  return InitNavMesh(mp, in.tw, in.th, error);
}

// The navigation mesh made from the tile cache's layers, tile by tile.
bool NavWorld::Impl::InitNavMesh(const dtNavMeshParams& mp, int tw, int th, std::string& error) {
  mesh.reset(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&mp))) {
    error = "nav build: the navigation mesh could not be set up";
    return false;
  }
  meshParams = mp;
  tilesX = tw;
  tilesZ = th;
  for (int ty = 0; ty < th; ++ty)
    for (int tx = 0; tx < tw; ++tx) cache->buildNavMeshTilesAt(tx, ty, mesh.get());

  int polys = 0;
  const dtNavMesh* cmesh = mesh.get();
  for (int i = 0; i < cmesh->getMaxTiles(); ++i) {
    const dtMeshTile* tile = cmesh->getTile(i);
    if (tile && tile->header) polys += tile->header->polyCount;
  }
  if (polys == 0) {
    error = "nav build: the geometry yields no walkable polygon";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Baked meshes: the tile cache's layers and the layout, so that a level loads its mesh instead of
// rasterising it. The layers are what a build makes; the tiles, polygons and everything else are
// made from them exactly as after a build.
//
// File layout (native byte order, as every field is read back on the machine kind that wrote it):
// "FPNAVMSH", format, digest of the geometry and settings, the tile cache's and the mesh's
// parameters, the tile grid, the layer count, each layer's size, packed size and packed bytes,
// and a checksum of everything before it.

namespace {

constexpr char kBakeMagic[8] = {'F', 'P', 'N', 'A', 'V', 'M', 'S', 'H'};
// Bumped whenever what a build makes or how it is written changes.
constexpr std::uint32_t kBakeFormat = 1;
constexpr std::int32_t kMaxBakedLayerBytes = 16 * 1024 * 1024;

struct Hash {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  void Add(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& v) {
    Add(&v, sizeof v);
  }
};

struct BakeWriter {
  std::string out;
  void Bytes(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
  template <typename T>
  void Put(const T& v) {
    Bytes(&v, sizeof v);
  }
};

struct BakeReader {
  const std::string& in;
  std::size_t at = 0;
  bool Bytes(void* p, std::size_t n) {
    if (in.size() - at < n) return false;
    std::memcpy(p, in.data() + at, n);
    at += n;
    return true;
  }
  template <typename T>
  bool Get(T& v) {
    return Bytes(&v, sizeof v);
  }
};

// Layers are mostly long runs of equal bytes (flat ground, one area), so each is stored run-length
// coded: a control byte c < 128 is followed by c + 1 bytes as they are; c >= 128 by one byte that
// repeats c - 125 times (3 to 130).
void Pack(const unsigned char* p, std::size_t n, std::string& out) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 130 && p[i + run] == p[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<char>(run + 125));
      out.push_back(static_cast<char>(p[i]));
      i += run;
      continue;
    }
    // Literal bytes up to the next run of three.
    std::size_t lit = 0;
    while (i + lit < n && lit < 128) {
      if (i + lit + 2 < n && p[i + lit] == p[i + lit + 1] && p[i + lit] == p[i + lit + 2]) break;
      ++lit;
    }
    out.push_back(static_cast<char>(lit - 1));
    out.append(reinterpret_cast<const char*>(p + i), lit);
    i += lit;
  }
}

// Reads `packed` bytes of Pack's output into exactly `n` bytes at `out`.
bool Unpack(BakeReader& r, std::size_t packed, unsigned char* out, std::size_t n) {
  if (r.in.size() - r.at < packed) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(r.in.data() + r.at);
  const unsigned char* end = p + packed;
  std::size_t o = 0;
  while (p < end) {
    const unsigned c = *p++;
    if (c < 128) {
      const std::size_t lit = c + 1;
      if (static_cast<std::size_t>(end - p) < lit || n - o < lit) return false;
      std::memcpy(out + o, p, lit);
      p += lit;
      o += lit;
    } else {
      const std::size_t run = c - 125;
      if (p == end || n - o < run) return false;
      std::memset(out + o, *p++, run);
      o += run;
    }
  }
  r.at += packed;
  return o == n;
}

}  // namespace

bool NavWorld::Impl::LoadBaked(const std::string& bytes, std::uint64_t digest,
                               const NavBuildSettings& s, std::string& why) {
  Reset();
  settings = s;
  if (bytes.size() < sizeof kBakeMagic + sizeof(std::uint64_t)) {
    why = "is too short to hold a navigation mesh";
    return false;
  }
  Hash sum;
  sum.Add(bytes.data(), bytes.size() - sizeof(std::uint64_t));
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
  char magic[8];
  std::uint32_t format = 0;
  std::uint64_t made = 0;
  BakeReader r{bytes};
  if (!r.Bytes(magic, sizeof magic) || std::memcmp(magic, kBakeMagic, sizeof magic) != 0 ||
      !r.Get(format) || format != kBakeFormat) {
    why = "is not a navigation mesh of this version";
    return false;
  }
  if (stored != sum.h) {
    why = "is damaged (its checksum does not match)";
    return false;
  }
  if (!r.Get(made) || made != digest) {
    why = "was baked from other walkable geometry or settings";
    return false;
  }
  dtTileCacheParams tcp{};
  dtNavMeshParams mp{};
  std::int32_t tw = 0, th = 0, count = 0;
  if (!r.Get(tcp) || !r.Get(mp) || !r.Get(tw) || !r.Get(th) || !r.Get(count) || tw < 1 || th < 1 ||
      tw > kMaxGridTiles / th || count < 1 || count > tcp.maxTiles ||
      tcp.maxTiles > (1 << kMaxTileBits) || mp.maxTiles != tcp.maxTiles) {
    why = "has a layout out of range";
    return false;
  }
  std::string error;
  if (!InitTileCache(tcp, error)) {
    why = "cannot be loaded: " + error;
    return false;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t size = 0, packed = 0;
    if (!r.Get(size) || !r.Get(packed) ||
        size < static_cast<std::int32_t>(sizeof(dtTileCacheLayerHeader)) ||
        size > kMaxBakedLayerBytes || packed < 2 ||
        bytes.size() - r.at < static_cast<std::size_t>(packed)) {
      why = "has a layer out of range";
      Reset();
      return false;
    }
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    if (!data) {
      why = "cannot be loaded: out of memory";
      Reset();
      return false;
    }
    if (!Unpack(r, static_cast<std::size_t>(packed), data, static_cast<std::size_t>(size))) {
      dtFree(data);
      why = "has a layer that does not unpack";
      Reset();
      return false;
    }
    dtTileCacheLayerHeader header;
    std::memcpy(&header, data, sizeof header);
    if (header.tx < 0 || header.ty < 0 || header.tx >= tw || header.ty >= th ||
        dtStatusFailed(cache->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      dtFree(data);
      why = "has a layer the tile cache does not take";
      Reset();
      return false;
    }
  }
  if (r.at != bytes.size() - sizeof(std::uint64_t)) {
    why = "has bytes after its last layer";
    Reset();
    return false;
  }
  if (!InitNavMesh(mp, tw, th, error) || !MakeQueryAndCrowd(error)) {
    why = "cannot be loaded: " + error;
    Reset();
    return false;
  }
  return true;
}

bool NavWorld::Impl::MakeQueryAndCrowd(std::string& error) {
  query.reset(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), kQueryNodes))) {
    error = "nav build: the mesh query could not be set up";
    return false;
  }
  filter = dtQueryFilter();
  filter.setIncludeFlags(kFlagWalk);
  filter.setExcludeFlags(0);
  crowdMaxRadius = std::max(1.0f, settings.agentRadius * 2.0f);
  if (!MakeCrowd(kInitialCrowdCapacity)) {
    error = "nav build: the crowd could not be set up";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

bool NavWorld::Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                     std::string* error) {
  return impl_->Build(geometry, settings, error);
}

bool NavWorld::Built() const {
  return impl_->Built();
}

std::uint64_t NavWorld::Digest(const NavGeometry& g, const NavBuildSettings& s) {
  Hash h;
  h.Add(kBakeFormat);
  h.Add(static_cast<std::uint32_t>(DT_TILECACHE_VERSION));
  h.Add(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
  for (float f :
       {s.agentRadius, s.agentHeight, s.agentClimb, s.agentMaxSlope, s.cellSize, s.cellHeight})
    h.Add(f);
  h.Add(s.tileSize);
  h.Add(g.vertices.size());
  if (!g.vertices.empty()) h.Add(g.vertices.data(), g.vertices.size() * sizeof(Vec3));
  h.Add(g.indices.size());
  if (!g.indices.empty()) h.Add(g.indices.data(), g.indices.size() * sizeof(int));
  return h.h;
}

std::string NavWorld::Bake(std::uint64_t digest) const {
  const Impl& m = *impl_;
  if (!m.Built()) return {};
  BakeWriter w;
  w.Bytes(kBakeMagic, sizeof kBakeMagic);
  w.Put(kBakeFormat);
  w.Put(digest);
  w.Put(m.cacheParams);
  w.Put(m.meshParams);
  w.Put(static_cast<std::int32_t>(m.tilesX));
  w.Put(static_cast<std::int32_t>(m.tilesZ));
  const dtTileCache& cache = *m.cache;
  std::int32_t count = 0;
  for (int i = 0; i < cache.getTileCount(); ++i) count += cache.getTile(i)->header != nullptr;
  w.Put(count);
  // In the order the build added them, so the loaded cache and mesh are laid out alike.
  for (int i = 0; i < cache.getTileCount(); ++i) {
    const dtCompressedTile* t = cache.getTile(i);
    if (!t->header) continue;
    std::string packed;
    Pack(t->data, static_cast<std::size_t>(t->dataSize), packed);
    w.Put(static_cast<std::int32_t>(t->dataSize));
    w.Put(static_cast<std::int32_t>(packed.size()));
    w.out += packed;
  }
  Hash sum;
  sum.Add(w.out.data(), w.out.size());
  w.Put(sum.h);
  return std::move(w.out);
}

bool NavWorld::LoadBaked(const std::string& bytes, std::uint64_t digest,
                         const NavBuildSettings& settings, std::string* why) {
  std::string reason;
  if (impl_->LoadBaked(bytes, digest, settings, reason)) return true;
  impl_->Reset();
  SetError(why, std::move(reason));
  return false;
}

NavObstacleId NavWorld::AddBoxObstacle(Vec3 center, Vec3 halfExtents, float yRotationDegrees) {
  Impl& m = *impl_;
  if (!m.Built() || !Finite(center) || !Finite(halfExtents) || !Finite(yRotationDegrees)) return 0;
  if (halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) return 0;
  // Grown by the agent radius (sideways) and the climb (downwards), so that agents keep clear of
  // it and a box resting on the floor surely covers the floor.
  const float r = m.settings.agentRadius, climb = m.settings.agentClimb;
  const float c[3] = {center.x, center.y - climb * 0.5f, center.z};
  const float h[3] = {halfExtents.x + r, halfExtents.y + climb * 0.5f, halfExtents.z + r};
  dtObstacleRef ref = 0;
  dtStatus st = m.cache->addBoxObstacle(c, h, yRotationDegrees * kDeg2Rad, &ref);
  if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
    // Too many changes queued since the last update: take them in and try again.
    m.cache->update(0.0f, m.mesh.get());
    st = m.cache->addBoxObstacle(c, h, yRotationDegrees * kDeg2Rad, &ref);
  }
  return dtStatusSucceed(st) ? ref : 0;
}

NavObstacleId NavWorld::AddCylinderObstacle(Vec3 bottomCenter, float radius, float height) {
  Impl& m = *impl_;
  if (!m.Built() || !Finite(bottomCenter) || !Finite(radius) || !Finite(height)) return 0;
  if (radius <= 0 || height <= 0) return 0;
  const float climb = m.settings.agentClimb;
  const float p[3] = {bottomCenter.x, bottomCenter.y - climb, bottomCenter.z};
  const float rr = radius + m.settings.agentRadius, hh = height + climb;
  dtObstacleRef ref = 0;
  dtStatus st = m.cache->addObstacle(p, rr, hh, &ref);
  if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
    m.cache->update(0.0f, m.mesh.get());
    st = m.cache->addObstacle(p, rr, hh, &ref);
  }
  return dtStatusSucceed(st) ? ref : 0;
}

void NavWorld::RemoveObstacle(NavObstacleId id) {
  Impl& m = *impl_;
  if (!m.Built() || id == 0) return;
  if (dtStatusDetail(m.cache->removeObstacle(id), DT_BUFFER_TOO_SMALL)) {
    m.cache->update(0.0f, m.mesh.get());
    m.cache->removeObstacle(id);
  }
}

void NavWorld::UpdateObstacles() {
  Impl& m = *impl_;
  if (!m.Built()) return;
  bool upToDate = false;
  // Each call rebuilds one tile; the bound only guards against a cache that never settles.
  for (int i = 0; i < 100000 && !upToDate; ++i) {
    if (dtStatusFailed(m.cache->update(0.0f, m.mesh.get(), &upToDate))) break;
  }
}

NavAgentId NavWorld::AddAgent(Vec3 position, const NavAgentParams& params, Vec3 searchExtent) {
  Impl& m = *impl_;
  if (!m.Built()) return -1;
  auto [ref, p] = m.Nearest(position, searchExtent);
  if (!ref) return -1;
  Impl::Agent a;
  a.params = Impl::Sanitised(params);
  a.crowdIdx = m.AddToCrowd(p, a.params);
  if (a.crowdIdx < 0) return -1;
  const NavAgentId id = m.nextAgentId++;
  m.agents.emplace(id, a);
  return id;
}

void NavWorld::RemoveAgent(NavAgentId id) {
  Impl& m = *impl_;
  auto it = m.agents.find(id);
  if (it == m.agents.end()) return;
  if (it->second.crowdIdx >= 0) m.crowd->removeAgent(it->second.crowdIdx);
  m.agents.erase(it);
}

void NavWorld::SetAgentParams(NavAgentId id, const NavAgentParams& params) {
  Impl& m = *impl_;
  Impl::Agent* a = m.Find(id);
  if (!a) return;
  a->params = Impl::Sanitised(params);
  const dtCrowdAgentParams cp = Impl::CrowdParams(a->params);
  m.crowd->updateAgentParameters(a->crowdIdx, &cp);
}

std::optional<NavAgentParams> NavWorld::AgentParams(NavAgentId id) const {
  const Impl::Agent* a = impl_->Find(id);
  if (!a) return std::nullopt;
  return a->params;
}

bool NavWorld::SetDestination(NavAgentId id, Vec3 target) {
  Impl& m = *impl_;
  Impl::Agent* a = m.Find(id);
  if (!a) return false;
  auto [ref, p] = m.Nearest(target, kDestinationExtent);
  if (!ref) return false;
  const bool wasGoing = a->hasDest;
  a->hasDest = true;
  a->goal = p;
  a->goalRef = ref;
  const dtCrowdAgent* ag = m.crowd->getAgent(a->crowdIdx);
  const bool idle = ag->targetState == DT_CROWDAGENT_TARGET_NONE ||
                    ag->targetState == DT_CROWDAGENT_TARGET_FAILED ||
                    ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY;
  // Searching again every frame would restart the search each time and the agent would never get
  // a path: small moves only drag the end of the current path along.
  if ((!wasGoing || idle) && m.AlreadyThere(*a, p)) {
    // Told to go where it already stands (a follower that has caught up): it stays arrived.
    a->hasDest = false;
    a->goalPending = false;
    m.crowd->resetMoveTarget(a->crowdIdx);
    return true;
  }
  if (!wasGoing || idle || Distance(p, a->searched) > kRepathDistance) {
    m.RequestPath(*a);
  } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
    m.FollowGoal(*a);
  } else {
    a->goalPending = true;  // a search is running; the end follows once it is done
  }
  return true;
}

void NavWorld::ClearDestination(NavAgentId id) {
  Impl& m = *impl_;
  Impl::Agent* a = m.Find(id);
  if (!a) return;
  a->hasDest = false;
  a->goalPending = false;
  m.crowd->resetMoveTarget(a->crowdIdx);
}

bool NavWorld::HasPath(NavAgentId id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a && a->hasDest;
}

std::optional<Vec3> NavWorld::Destination(NavAgentId id) const {
  const Impl::Agent* a = impl_->Find(id);
  if (!a || !a->hasDest) return std::nullopt;
  return a->goal;
}

bool NavWorld::Warp(NavAgentId id, Vec3 position) {
  Impl& m = *impl_;
  Impl::Agent* a = m.Find(id);
  if (!a) return false;
  auto [ref, p] = m.Nearest(position, kDestinationExtent);
  if (!ref) return false;
  const dtCrowdAgent* old = m.crowd->getAgent(a->crowdIdx);
  const Vec3 oldPos = ToVec(old->npos);
  m.crowd->removeAgent(a->crowdIdx);
  a->crowdIdx = m.AddToCrowd(p, a->params);
  if (a->crowdIdx < 0) a->crowdIdx = m.AddToCrowd(oldPos, a->params);
  if (a->crowdIdx < 0) {
    m.agents.erase(id);
    return false;
  }
  if (a->hasDest) m.RequestPath(*a);
  return true;
}

Vec3 NavWorld::AgentPosition(NavAgentId id) const {
  const Impl::Agent* a = impl_->Find(id);
  if (!a) return {};
  return ToVec(impl_->crowd->getAgent(a->crowdIdx)->npos);
}

Vec3 NavWorld::AgentVelocity(NavAgentId id) const {
  const Impl::Agent* a = impl_->Find(id);
  if (!a) return {};
  return ToVec(impl_->crowd->getAgent(a->crowdIdx)->vel);
}

bool NavWorld::HasAgent(NavAgentId id) const {
  return impl_->Find(id) != nullptr;
}

int NavWorld::AgentCount() const {
  return static_cast<int>(impl_->agents.size());
}

void NavWorld::Update(float dt) {
  Impl& m = *impl_;
  if (!m.Built()) return;
  m.cache->update(0.0f, m.mesh.get());
  if (!(dt > 0.0f)) return;  // also rejects NaN
  dt = std::min(dt, kMaxStep);
  for (auto& [id, a] : m.agents) {
    if (a.crowdIdx < 0) continue;
    if (a.hasDest && a.goalPending) m.FollowGoal(a);
    m.Brake(a);
  }
  m.crowd->update(dt, nullptr);
  m.AfterStep(dt);
}

std::optional<Vec3> NavWorld::NearestPoint(Vec3 p, Vec3 extent) const {
  auto [ref, q] = impl_->Nearest(p, extent);
  if (!ref) return std::nullopt;
  return q;
}

bool NavWorld::FindPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const {
  const Impl& m = *impl_;
  corners.clear();
  auto [startRef, start] = m.Nearest(from, kDestinationExtent);
  auto [endRef, end] = m.Nearest(to, kDestinationExtent);
  if (!startRef || !endRef) return false;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  const float s[3] = {start.x, start.y, start.z};
  float e[3] = {end.x, end.y, end.z};
  const dtStatus st =
      m.query->findPath(startRef, endRef, s, e, &m.filter, polys.data(), &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  const bool complete = polys[static_cast<size_t>(npolys - 1)] == endRef;
  if (!complete) {
    float closest[3];
    if (dtStatusSucceed(m.query->closestPointOnPoly(polys[static_cast<size_t>(npolys - 1)], e,
                                                    closest, nullptr)))
      dtVcopy(e, closest);
  }
  std::vector<float> pts(static_cast<size_t>(kMaxPathPolys) * 3);
  int npts = 0;
  if (dtStatusFailed(m.query->findStraightPath(s, e, polys.data(), npolys, pts.data(), nullptr,
                                               nullptr, &npts, kMaxPathPolys)))
    return false;
  for (int i = 0; i < npts; ++i) corners.push_back(ToVec(&pts[static_cast<size_t>(i) * 3]));
  return complete;
}

}  // namespace fp
