/*
 * Turns clip times into skinning matrices in stages: each sampled pose starts as the rest pose and
 * has its animated channels written over it, two such poses may be mixed, and the local transforms
 * are then chained from parent to child. Poser::Pose runs these stages on its own member buffers,
 * so each call overwrites the poses of the one before.
 */
#include "platform/render/Pose.h"

#include <algorithm>
#include <cmath>

namespace fp {

namespace {

void Resize(const ModelData& model, Pose& p) {
  std::size_t n = model.joints.size();
  p.translation.resize(n);
  p.rotation.resize(n);
  p.scale.resize(n);
}

// The key pair around `t` and the blend between them.
void Locate(const std::vector<float>& times, float t, std::size_t& i, std::size_t& j, float& u) {
  // Handling both ends here guarantees that the search below finds a key with another before it.
  if (times.size() == 1 || t <= times.front()) {
    i = j = 0;
    u = 0;
    return;
  }
  if (t >= times.back()) {
    i = j = times.size() - 1;
    u = 0;
    return;
  }
  // With keys at 0, 1 and 3 and t = 1.5, this finds the key at 3: j = 2, i = 1, u = 0.5 / 2 =
  // 0.25.
  auto it = std::upper_bound(times.begin(), times.end(), t);
  j = static_cast<std::size_t>(it - times.begin());
  i = j - 1;
  float span = times[j] - times[i];
  u = span > 1e-9f ? (t - times[i]) / span : 0;
}

}  // namespace

void RestPose(const ModelData& model, Pose& out) {
  Resize(model, out);
  for (std::size_t j = 0; j < model.joints.size(); ++j) {
    out.translation[j] = model.joints[j].translation;
    out.rotation[j] = model.joints[j].rotation;
    out.scale[j] = model.joints[j].scale;
  }
}

void SampleClip(const ModelData& model, int clip, float time, Pose& out) {
  RestPose(model, out);
  if (clip < 0 || static_cast<std::size_t>(clip) >= model.clips.size()) return;
  const ModelClip& c = model.clips[static_cast<std::size_t>(clip)];
  float t = std::isfinite(time) ? time : 0;
  if (c.length > 1e-6f) {
    t = std::fmod(t, c.length);
    // fmod keeps the sign of the time: for a length of 2, -0.5 stays -0.5 and becomes 1.5 here.
    if (t < 0) t += c.length;
  } else {
    t = 0;
  }
  for (const ModelChannel& ch : c.channels) {
    // A negative joint index wraps to a huge value, so the one range check below rejects it too.
    auto joint = static_cast<std::size_t>(ch.joint);
    if (joint >= model.joints.size() || ch.times.empty()) continue;
    std::size_t i, j;
    float u;
    Locate(ch.times, t, i, j, u);
    if (ch.step) u = 0;
    if (ch.path == ChannelPath::Rotation) {
      const float* a = &ch.values[i * 4];
      const float* b = &ch.values[j * 4];
      Quat qa{a[0], a[1], a[2], a[3]}, qb{b[0], b[1], b[2], b[3]};
      out.rotation[joint] = u > 0 ? Slerp(qa, qb, u) : qa;
    } else {
      const float* a = &ch.values[i * 3];
      const float* b = &ch.values[j * 3];
      Vec3 v{a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u, a[2] + (b[2] - a[2]) * u};
      (ch.path == ChannelPath::Translation ? out.translation : out.scale)[joint] = v;
    }
  }
}

void BlendPoses(const Pose& a, const Pose& b, float t, Pose& out) {
  // The count is taken before resizing and each element is read before it is written, so `out` may
  // be either input.
  std::size_t n = std::min(a.translation.size(), b.translation.size());
  out.translation.resize(n);
  out.rotation.resize(n);
  out.scale.resize(n);
  t = std::clamp(t, 0.0f, 1.0f);
  for (std::size_t j = 0; j < n; ++j) {
    out.translation[j] = Lerp(a.translation[j], b.translation[j], t);
    out.rotation[j] = Slerp(a.rotation[j], b.rotation[j], t);
    out.scale[j] = Lerp(a.scale[j], b.scale[j], t);
  }
}

void JointMatrices(const ModelData& model, const Pose& pose, std::vector<Mat4>& globals,
                   Mat4* out) {
  std::size_t n = model.joints.size();
  globals.resize(n);
  // Parents must come before their children in jointOrder, or a child would read a matrix left
  // from an earlier call.
  for (int k : model.jointOrder) {
    auto j = static_cast<std::size_t>(k);
    const ModelJoint& joint = model.joints[j];
    Mat4 local = Mat4::TRS(pose.translation[j], pose.rotation[j], pose.scale[j]);
    Mat4 above = joint.parent >= 0 ? globals[static_cast<std::size_t>(joint.parent)] * joint.base
                                   : joint.base;
    globals[j] = above * local;
    out[j] = globals[j] * joint.inverseBind;
  }
  out[n] = Mat4::Identity();
}

void Poser::Pose(const ModelData& model, const PoseRequest& r, Mat4* out) {
  SampleClip(model, r.clip, r.time, a_);
  if (r.fade < 1.0f && r.fromClip >= 0) {
    SampleClip(model, r.fromClip, r.fromTime, b_);
    // The old clip goes first: a fade of 0.25 gives three quarters of b_ and one quarter of a_.
    BlendPoses(b_, a_, r.fade, a_);
  }
  JointMatrices(model, a_, globals_, out);
}

}  // namespace fp
