// Posing a skinned model on the CPU, GL-free: clip sampling (translation and scale interpolated
// linearly, rotations by slerp, STEP keys held), looping, a crossfade between two sampled poses,
// and the joint matrices the vertex shader skins with (global joint transform x inverse bind).
#pragma once

#include <vector>

#include "platform/Math.h"
#include "platform/render/ModelData.h"

namespace fp {

// Local transforms of every joint of one model.
struct Pose {
  std::vector<Vec3> translation;
  std::vector<Quat> rotation;
  std::vector<Vec3> scale;
};

// The model's rest pose.
void RestPose(const ModelData& model, Pose& out);
// Clip `clip` at `time` seconds, looped over the clip's length; joints the clip leaves alone
// keep their rest pose. A clip index out of range gives the rest pose.
void SampleClip(const ModelData& model, int clip, float time, Pose& out);
// `a` blended towards `b` by `t` (0: a, 1: b) into `out` (which may be `a`).
void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out);
// model.joints.size() + 1 matrices into `out`: each joint's global transform times its inverse
// bind matrix, then the identity of the still slot. `globals` is scratch, kept by the caller.
void JointMatrices(const ModelData& model, const Pose& pose, std::vector<Mat4>& globals, Mat4* out);

// What an animator asks of a model: its clip `clip` at `time`, crossfading from `fromClip` at
// `fromTime` with weight `1 - fade` (fade 1: only the current clip). Clip indices may be -1.
struct PoseRequest {
  int clip = -1;
  float time = 0;
  int fromClip = -1;
  float fromTime = 0;
  float fade = 1;
};

// Works out the joint matrices of one request, keeping its scratch poses between calls so that
// posing allocates nothing once it has seen the largest model.
class Poser {
 public:
  void Pose(const ModelData& model, const PoseRequest& request, Mat4* out);

 private:
  struct Pose a_, b_;
  std::vector<Mat4> globals_;
};

}  // namespace fp
