/*
 * Turns boolean parameters into a current state and runs that state's cycle, calling named
 * behaviour operations as their times pass. Attached animators sit in a per-scene list whose
 * animation-phase hook advances the active ones. An advance refreshes the movement parameter,
 * chooses the state, moves the crossfade on and then steps the cycle, firing events along the way.
 * Cycle lengths come from the driven model's clips, looked up on first use and cached. The
 * registration at the end also checks authored states against that model.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/Graphics.h"
#include "platform/Log.h"
#include "platform/Models.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/SceneCheck.h"

namespace fp {

namespace {
// Holds plain pointers, so an animator must be in the list only while it exists: OnAttach adds it
// and the destructor removes it.
class AnimatorSystem : public SceneSystem {
 public:
  explicit AnimatorSystem(Scene& scene) {
    scene.AddFrameHook(Scene::kPhaseAnimation, [this](float dt) {
      // The index and the re-read size let an operation fired by Advance attach another animator,
      // which may reallocate the vector. The newcomer is advanced in the same pass.
      for (std::size_t i = 0; i < animators.size(); ++i)
        if (animators[i]->isActiveAndEnabled()) animators[i]->Advance(dt);
    });
  }
  std::vector<Animator*> animators;
};
}  // namespace

Animator::Animator() = default;
// Copies the settings and current parameter values only. Playback position, fade, cached lengths
// and attached_ start fresh, so the copy joins the list through its own OnAttach.
Animator::Animator(const Animator& o)
    : Component(o),
      parameters(o.parameters),
      states(o.states),
      events(o.events),
      speed(o.speed),
      crossfade(o.crossfade),
      movingParameter(o.movingParameter),
      movingSpeed(o.movingSpeed) {}

Animator::~Animator() {
  if (!attached_) return;
  auto& list = scene().System<AnimatorSystem>().animators;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Animator::OnAttach() {
  attached_ = true;
  scene().System<AnimatorSystem>().animators.push_back(this);
}

bool Animator::GetBool(std::string_view name) const {
  for (auto& p : parameters)
    if (p.name == name) return p.value;
  return false;
}

void Animator::SetBool(std::string_view name, bool value) {
  ++writes_;
  for (auto& p : parameters)
    if (p.name == name) {
      p.value = value;
      return;
    }
  parameters.push_back({std::string(name), value});
}

// Chooses afresh on each call, so after SetBool it can name a new state while currentState() still
// gives the old one until the next Advance.
const std::string& Animator::state() const {
  static const std::string none;
  int s = Choose();
  return s >= 0 ? states[s].name : none;
}

// Authored order is the priority among conditional states: if the conditions of states 1 and 2
// both hold, 1 wins. A default at index 0 still loses to either, since it is only remembered as
// the fallback. Returns -1 when nothing applies.
int Animator::Choose() const {
  int fallback = -1;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].when.empty()) {
      if (fallback < 0) fallback = static_cast<int>(i);
    } else if (GetBool(states[i].when)) {
      return static_cast<int>(i);
    }
  }
  return fallback;
}

void Animator::Fire(float from, float to) {
  const std::string& name = states[current_].name;
  for (auto& e : events) {
    if (e.state != name) continue;
    // The range is half open, so an event on the border of two steps fires once: time 0.5 is
    // passed over by 0.4 to 0.5 and fires in 0.5 to 0.6. An event at exactly 1 never fires,
    // because `to` is at most 1.
    if (!(e.time >= from && e.time < to)) continue;
    bool called = false;
    GameObject& o = gameObject();
    // The first behaviour in component order that has the operation gets the call, and later ones
    // are not asked.
    for (std::size_t i = 0; i < o.components().size() && !called; ++i) {
      Component* c = o.components()[i].get();
      if (!c->IsBehaviour()) continue;
      const OpDesc* op = c->type().FindOp(e.op);
      if (op && op->call) {
        op->call(*c);
        called = true;
      }
    }
    if (!called)
      Log::Warning("Animator " + o.path() + ": no behaviour has the operation '" + e.op + "'");
  }
}

namespace {
// The driven model under `o`: a ModelRenderer on `o` or below whose nearest Animator is `self`.
const ModelRenderer* FindDriven(const GameObject& o, const Animator* self) {
  if (const auto* m = o.GetComponent<ModelRenderer>(); m && m->animator() == self) return m;
  for (const Transform* c : o.transform().children()) {
    // Skips the child's whole subtree, not just the child.
    if (c->gameObject().GetComponent<Animator>()) continue;  // its own animator drives it
    if (const ModelRenderer* m = FindDriven(c->gameObject(), self)) return m;
  }
  return nullptr;
}
}  // namespace

const std::string& Animator::drivenModel() const {
  ResolveLengths();
  return model_;
}

void Animator::ResolveLengths() const {
  // Only a change in the number of states triggers a new lookup; a clip name edited later keeps
  // the old length.
  if (resolved_ && lengths_.size() == states.size()) return;
  resolved_ = true;
  // -1 marks a state without a usable clip, which sends StateLength to the authored length.
  lengths_.assign(states.size(), -1.0f);
  bool clips = false;
  for (const AnimState& st : states) clips = clips || !st.clip.empty();
  if (!clips) return;
  const ModelRenderer* m = FindDriven(gameObject(), this);
  model_ = m ? m->model : std::string();
  const ModelInfo* info = model_.empty() ? nullptr : Models::Info(model_);
  if (!info) return;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].clip.empty()) continue;
    if (const ModelClipInfo* c = info->FindClip(states[i].clip); c && c->length > 1e-3f)
      lengths_[i] = c->length;
  }
}

// The result is positive even for a zero or negative authored length, because Advance divides by
// it.
float Animator::StateLength(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= states.size()) return 1.0f;
  ResolveLengths();
  float clip = lengths_[static_cast<std::size_t>(index)];
  if (clip > 0) return clip;
  float len = states[static_cast<std::size_t>(index)].length;
  return len > 1e-3f ? len : 1e-3f;
}

const AnimState* Animator::currentState() const {
  return current_ >= 0 && static_cast<std::size_t>(current_) < states.size() ? &states[current_]
                                                                             : nullptr;
}

float Animator::clipTime() const {
  return current_ >= 0 ? cycle_ * StateLength(current_) : 0.0f;
}

const AnimState* Animator::fadingState() const {
  return prev_ >= 0 && static_cast<std::size_t>(prev_) < states.size() ? &states[prev_] : nullptr;
}

void Animator::Advance(float dt) {
  // Runs before Choose so that movement selects its state in the same frame. The first pass only
  // records the position, as there is nothing to compare it with.
  if (!movingParameter.empty() && std::isfinite(dt) && dt > 0) {
    const Vec3 p = transform().position();
    const bool moving = placed_ && Distance(p, lastPosition_) > movingSpeed * dt;
    lastPosition_ = p;
    placed_ = true;
    if (GetBool(movingParameter) != moving) SetBool(movingParameter, moving);
  }
  int s = Choose();
  if (s != current_) {
    // The state being left keeps its clip and time and fades out under the new one.
    if (current_ >= 0 && crossfade > 1e-4f) {
      // Must be read before current_ and cycle_ change, since clipTime() uses both. A change in
      // mid-fade replaces prev_, so at most two states blend.
      fadeFromTime_ = clipTime();
      prev_ = current_;
      fade_ = 0;
    } else {
      prev_ = -1;
    }
    current_ = s;
    cycle_ = 0;
  }
  if (prev_ >= 0) {
    float d = std::isfinite(dt) && dt > 0 ? dt : 0;
    fadeFromTime_ += d * speed;
    // The weight follows real time, unaffected by speed: with a crossfade of 0.18 and frames of
    // 0.05 s it grows by about 0.28 and the fade ends on the fourth advance.
    fade_ += crossfade > 1e-4f ? d / crossfade : 1.0f;
    if (fade_ >= 1.0f) prev_ = -1;
  }
  if (current_ < 0) return;
  float len = StateLength(current_);
  float step = dt * speed / len;
  // Written as a negation so that NaN stops here too, along with zero and negative steps.
  if (!(step > 0)) return;
  // A long frame may pass several cycles; fire each crossing once per cycle, at most a few.
  float from = cycle_;
  float to = cycle_ + std::min(step, 4.0f);
  // From 0.7 with a step of 0.6, `to` is 1.3: this fires 0.7 to 1, then 0 to 0.3 below, and the
  // cycle ends at 0.3.
  while (to >= 1.0f) {
    Fire(from, 1.0f);
    from = 0;
    to -= 1.0f;
  }
  Fire(from, to);
  cycle_ = to;
}

FP_REGISTER_TYPE(Animator) {
  t.Records("parameters", &Animator::parameters, [](FieldBuilder<AnimParameter>& r) {
    r.Field("name", &AnimParameter::name);
    r.Field("value", &AnimParameter::value);
  });
  t.Field("movingParameter", &Animator::movingParameter);
  t.Field("movingSpeed", &Animator::movingSpeed);
  t.Records("states", &Animator::states, [](FieldBuilder<AnimState>& r) {
    r.Field("name", &AnimState::name);
    r.Field("when", &AnimState::when);
    r.Field("length", &AnimState::length);
    r.Field("clip", &AnimState::clip);
  });
  t.Records("events", &Animator::events, [](FieldBuilder<AnimEvent>& r) {
    r.Field("state", &AnimEvent::state);
    r.Field("time", &AnimEvent::time);
    r.Field("op", &AnimEvent::op);
  });
  t.Field("speed", &Animator::speed);
  t.Field("crossfade", &Animator::crossfade);
  t.Check([](const Animator& self, const SceneCheckContext& ctx, Warnings& out) {
    bool clips = false;
    for (const AnimState& st : self.states) clips = clips || !st.clip.empty();
    if (!clips) return;
    const ModelRenderer* m = FindDriven(self.gameObject(), &self);
    if (!m) {
      out.push_back(ctx.path() +
                    ": Animator.states name clips but no ModelRenderer on this object or below "
                    "is posed by this animator");
      return;
    }
    const ModelInfo* info = Models::Info(m->model);
    if (!info) return;  // the ModelRenderer's own check reports the file
    for (std::size_t i = 0; i < self.states.size(); ++i) {
      const AnimState& st = self.states[i];
      if (st.clip.empty()) continue;
      std::string field =
          ctx.path() + ": Animator.states[" + std::to_string(i) + "].clip '" + st.clip + "'";
      // The authored length may differ by a quarter of the clip's length plus 0.05 s before it is
      // reported: 0.55 s for a clip of 2 s.
      const ModelClipInfo* c = info->FindClip(st.clip);
      if (!c) {
        std::string have;
        for (const ModelClipInfo& ci : info->clips) have += (have.empty() ? "" : ", ") + ci.name;
        out.push_back(field + " is not a clip of " + Models::PathOf(m->model) + " (it has " +
                      (have.empty() ? std::string("no clips") : have) + ")");
      } else if (std::fabs(st.length - c->length) > 0.25f * c->length + 0.05f) {
        char buf[96];
        std::snprintf(buf, sizeof buf, " lasts %.2f s but Animator.states[%zu].length is %.2f s",
                      static_cast<double>(c->length), i, static_cast<double>(st.length));
        out.push_back(field + buf + "; the clip's length is used");
      }
    }
  });
}

}  // namespace fp
