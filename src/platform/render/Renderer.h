// Forward renderer for the game's low-poly look. The scene layer fills a FrameDesc every frame and
// hands it over; the renderer knows nothing about scene objects. Items are batched per primitive
// kind into instanced draws, so a frame costs a handful of draw calls however many items it has.
// A Renderer needs the GL context of a Window to be current when it is created and used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Color.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/Mesh.h"
#include "platform/render/PaintLook.h"

namespace fp {

struct DrawItem {
  // Which item this is from frame to frame (the drawing component's renderId; 0: unknown). The
  // shadow map keeps the shadows of items that stand still, by this id.
  std::uint64_t id = 0;
  Primitive mesh = Primitive::Box;
  Mat4 model;
  Color color;                 // alpha below 1 draws the item blended, after the opaque ones
  Color emission{0, 0, 0, 0};  // rgb x a is added after lighting (coins glowing, lit windows)
  bool shadow = false;  // casts into the sun's shadow map (a small one also darkens the ground
                        // it stands on)
  // How the top of the item looks, worked out from the world position (SurfacePattern).
  int pattern = 0;
  // 0 drawn whole .. 1 gone: a dithered share of its pixels is left out (an occluder the camera
  // looks through at the player).
  float fade = 0;
};

// Looks for the tops of ground boxes, drawn in the mesh shader from world and box coordinates.
enum class SurfacePattern : int {
  Plain = 0,
  Snow = 1,     // soft drifts and a sparse sparkle
  Paving = 2,   // square stones with joints
  Boards = 3,   // planks along x
  Road = 4,     // packed snow with ruts along the long side and banked edges
  Parking = 5,  // the road's look with painted bays along the far (+z) half
};

struct ModelData;

// A model to draw (render/ModelPass.h). Static models are drawn instanced, one draw per model;
// skinned ones instanced too, skinned in the vertex shader with their joint matrices.
struct ModelDraw {
  const ModelData* model = nullptr;  // from the model cache; valid for the process
  // A lower-detail model (or null; of a skinned model, on its rig): drawn once the camera is
  // farther than `farDistance` from the draw's origin, and into the sun's shadow map at any
  // distance.
  const ModelData* far = nullptr;
  float farDistance = 0;
  // A plainer one still (or null; on the same rig): drawn beyond `distantDistance`, and into the
  // shadow map there unless the draw is in the map's still layer.
  const ModelData* distant = nullptr;
  float distantDistance = 0;
  // Above 0 (an unskinned model only): beyond this distance the model is drawn as a picture of
  // itself on a card facing the camera (render/ImpostorPass.h), casting as it would.
  float impostorDistance = 0;
  // The model the shadow map draws instead of either (or null; of a skinned model, on its rig).
  const ModelData* shadow = nullptr;
  // The one it draws beyond `distantDistance` instead of the distant twin (or null; on the rig):
  // a cruder outline still, for a shadow a few pixels long.
  const ModelData* distantShadow = nullptr;
  // Which draw this is from frame to frame (the drawing component's renderId; 0: unknown). The
  // shadow map keeps the shadows of models that stand still (a skinned one in one pose), by
  // this id.
  std::uint64_t id = 0;
  Mat4 matrix;                 // model space to world
  Color color{1, 1, 1, 1};     // times the model's own colours
  Color emission{0, 0, 0, 0};  // rgb x a added after lighting
  // The first of the model's joints.size() + 1 matrices in FrameDesc::joints; -1 draws a skinned
  // model in its rest pose.
  int jointFirst = -1;
  bool castShadow = true;
  bool receiveShadow = true;
  float fade = 1;  // below 1, fragments are dropped in a 4 x 4 ordered dither (see-through)
};

struct LightDesc {
  Vec3 direction{0.3f, -1.0f, 0.45f};  // the way the sunlight travels
  Color color{1.0f, 0.97f, 0.9f, 1};
  Color ambient{0.45f, 0.5f, 0.6f, 1};  // from the sky, on faces looking up
  // From below, on faces looking down (light off the snow); alpha 0: the same as `ambient`.
  Color ground{0, 0, 0, 0};
  float contact = 0;  // how much walls darken where they meet the ground (0..1)
  // The shadow map covers what the camera sees up to this far (0: no shadow map).
  float shadowDistance = 60;
};

// The sky behind everything and the distance fog that fades the world into it. Without `show`
// the frame is cleared to FrameDesc::clear and nothing is fogged.
struct SkyDesc {
  bool show = false;
  Color zenith{0.36f, 0.56f, 0.86f, 1};
  Color horizon{0.80f, 0.87f, 0.95f, 1};  // also the fog's colour
  Color glow{1.0f, 0.93f, 0.78f, 1};      // round the sun
  float fogStart = 60, fogEnd = 330;
  float fogMax = 0.85f;  // the farthest things keep a hint of their own colour
};

// A camera-facing round particle (snowflakes).
struct Billboard {
  Vec3 position;
  float size = 0.1f;  // world units across
  Color color;
};

// Screen-space drawing comes in layers, each drawn whole (its shapes, then its text) before the
// next: labels that float over the world, then the game's screen interface, then what the
// window lays over everything (the pause screen, the frame-time overlay). World labels are drawn
// after the 3D pass without depth test, so geometry never cuts them, yet always under the
// screen interface.
enum class UiLayer : uint8_t { World, Screen, Overlay, Count };

enum class UiShapeKind : uint8_t {
  Rect,    // rectangle, corners rounded by `radius`
  Circle,  // circle inscribed in the rectangle
  Ring,    // circle outline `thickness` pixels wide
};
enum class UiFill : uint8_t {
  Horizontal,  // `fill` of the width, from the left edge
  Radial,      // `fill` of a full turn, clockwise from the top
};

// A 2D shape in screen pixels, origin top-left; drawn after the 3D pass.
struct UiShape {
  UiShapeKind kind = UiShapeKind::Rect;
  float x = 0, y = 0, w = 0, h = 0;  // bounding rectangle, top-left corner and size
  float radius = 0;                  // corner radius of a Rect
  float thickness = 4;               // line width of a Ring
  float fill = 1;                    // 0..1, clamped
  UiFill fillMode = UiFill::Horizontal;
  Color color;
  UiLayer layer = UiLayer::Screen;
};

enum class TextAlign : uint8_t { Left, Center };

// A line of text. Screen text sits with its top edge at (x, y) and is aligned about x. World text
// (world = true) is centred on the projected worldPos, drawn the same way at `size` pixels, and
// skipped when the point is behind the camera; it is always in the world layer.
struct TextItem {
  std::string text;  // UTF-8; characters outside Latin-1 show as '?'
  float x = 0, y = 0;
  float size = 24;  // pixel height of the line
  Color color;
  TextAlign align = TextAlign::Left;
  bool world = false;
  Vec3 worldPos;
  UiLayer layer = UiLayer::Screen;
  // A copy of the line in this colour, a little down and right, under the line's layer's text
  // (alpha 0: none). Keeps light labels readable over snow.
  Color shadow{0, 0, 0, 0};
};

// Everything drawn in one frame. The caller keeps one FrameDesc and Clear()s it each frame, so
// the storage of its lists, and of its text lines' strings, is reused: steady frames allocate
// nothing. A new kind of drawable gets its own list here and its own pass in the draw list.
struct FrameDesc {
  CameraDesc camera;
  LightDesc light;
  SkyDesc sky;
  Color clear{0.75f, 0.85f, 0.95f, 1};
  float groundY = 0;  // height of the ground that contact shadows fall on
  std::vector<DrawItem> items;
  std::vector<ModelDraw> models;
  std::vector<Mat4> joints;      // the skinned models' joint matrices, model by model
  std::vector<PaintQuad> paint;  // painted faces, drawn over their boxes
  std::vector<Billboard> particles;
  std::vector<UiShape> ui;
  std::vector<TextItem> texts;

  // Empties every list, keeping the storage (text strings included) for the next frame.
  void Clear();
  // Appends a default text line whose string reuses storage of an earlier frame's line.
  TextItem& AddText();

 private:
  std::vector<std::string> spareText_;  // strings of cleared lines, in reverse order
};

struct DrawList;

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;  // meshes, shadows, particles and UI shapes drawn
  int glyphs = 0;
  long paintTexels = 0;     // paint mask texels uploaded
  int models = 0;           // model instances drawn
  long modelTriangles = 0;  // the triangles of those (a software rasteriser's main cost)
  int casters = 0;          // caster instances planned for the shadow map
  // 1 when the shadow map was drawn again (its casters or place changed), for this frame or, by
  // DrawShadowsAhead, after the frame before it
  int shadowPasses = 0;
  int stillShadowPasses = 0;  // 1 when its layer of still casters was drawn again too
};

class Renderer {
 public:
  // Compiles shaders and uploads meshes on the current GL context. Returns null with a reason in
  // `error` when the context is unusable. A missing font is not fatal: text is then skipped and
  // HasFont() is false.
  static std::unique_ptr<Renderer> Create(std::string& error,
                                          const std::string& fontPath = kDefaultFont);
  // The same with the font already baked (FontAtlas::Load needs no GL, so a caller can bake it
  // on another thread while the window opens); one that did not load draws no text.
  static std::unique_ptr<Renderer> Create(std::string& error, FontAtlas font);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws the frame into the back buffer of a width x height drawable: plans it (PlanFrame),
  // then submits the plan.
  void Render(const FrameDesc& frame, int width, int height);
  // Draws the sun's shadow map for the next frame from the frame Render last drew, its casters
  // where they stood: called right after that frame is presented, it lets the rasteriser's
  // threads draw the map while the game works out the next frame, instead of the next frame's
  // lit passes waiting for it. The next Render then draws no map of its own unless this one
  // cannot stand for its view (the view moved past the map's place, or what stands still
  // changed): the shadows of things that move are then one frame behind them.
  void DrawShadowsAhead();
  // The plan of the last Render.
  const DrawList& LastDrawList() const;

  // The back buffer as RGBA8, top row first. Call after Render and before Window::Swap.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

  // Width in pixels of a line of text at the given pixel height (0 without a font).
  float MeasureText(const std::string& text, float size) const;
  bool HasFont() const;
  const RenderStats& LastStats() const;

  static constexpr const char* kDefaultFont =
      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

 private:
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Writes RGBA8 pixels (top row first) as a PNG file.
bool SavePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace fp
