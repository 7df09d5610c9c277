// Pictures of models on cards that face the camera, for where a round still model (a pine) is a
// few dozen pixels tall: two triangles instead of a hundred, all of a frame's in one draw.
//
// The first time a model is asked for, it is drawn from the side and from above at kRows
// heights of the eye (0 to 75 degrees over the horizon), orthographically, into one cell each
// of an atlas: its colour and coverage in one texture, its normal and depth (both in the
// picture's own frame: across, up and towards the eye) in another. A card is then lit per pixel
// like the model: the normal and the point are put back into the world from the card's frame,
// so the sun, the shadow map, the sky and the fog fall on it as on the model, and the card
// writes the depth of the model's own surface. The picture is from one side only and ignores
// the draw's own turn about the vertical: only for models that look alike from every side.
// (render/ only: it includes GL.)
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/render/Color.h"
#include "platform/render/Shading.h"

namespace fp {

struct ModelData;
struct ModelDraw;

// Rows of pictures, one per height of the eye over the horizon (the card shader shows the
// nearest).
constexpr int kImpostorRows = 7;
constexpr float kImpostorRowStep = 12.5f;  // degrees between rows

class ImpostorPass {
 public:
  static constexpr int kCell = 96;                // texels a side of one picture
  static constexpr std::size_t kMaxColumns = 16;  // models pictured at most

  ImpostorPass() = default;
  ImpostorPass(const ImpostorPass&) = delete;
  ImpostorPass& operator=(const ImpostorPass&) = delete;
  ~ImpostorPass();

  // Compiles the programs on the current GL context; false with the driver's message.
  bool Init(std::string& error);
  // Starts a frame's cards.
  void Clear() { cards_.clear(); }
  // A card for draw `d` showing model `m` (unskinned; `vao` with `indices` draws it), pictured
  // now if it has not been before; false, and no card, once kMaxColumns models are pictured.
  // Call between frames' drawing (it draws into its own target).
  bool Add(const ModelDraw& d, const ModelData& m, GLuint vao, GLsizei indices);
  // Uploads the frame's cards; then Draw draws them into the bound target, depth-tested.
  void Upload();
  void Draw(const Mat4& viewProj, const ShadingState& shading);
  int cards() const { return static_cast<int>(cards_.size() / kCardFloats); }

 private:
  // Per card: centre and radius (4), colour (4), column, fade, receive shadow, mirror (1 or -1).
  static constexpr int kCardFloats = 12;
  struct Column {
    std::uint32_t model;  // ModelData::id
    GLuint vao;
    GLsizei indices;
    Vec3 centre;  // of the model's bounds, in its own space
    float radius;
  };
  int ColumnOf(const ModelData& m, GLuint vao, GLsizei indices);
  void Picture();  // (re)draws every column's pictures into a new atlas

  GLuint capture_ = 0, card_ = 0;  // programs
  GLint captureCentre_ = -1, captureRadius_ = -1, captureAcross_ = -1, captureUp_ = -1,
        captureToEye_ = -1;
  GLint captureRect_ = -1;
  GLint cardViewProj_ = -1, cardCells_ = -1, cardRects_ = -1;
  GLuint albedo_ = 0, normal_ = 0;  // the atlas
  GLuint cornerVbo_ = 0, cardVbo_ = 0, cardVao_ = 0;
  std::vector<Column> columns_;
  // Per picture (column by column, row by row): the middle and half size across and up of what
  // it shows, in radii of the model's bounding sphere round its middle.
  std::vector<float> rects_ = std::vector<float>(kMaxColumns * kImpostorRows * 4, 0.0f);
  std::vector<float> cards_;
};

}  // namespace fp
