/*
 * Plays state cycles and turns points on them into calls of named operations. A per-scene system
 * keeps a list of attached animators and advances the active ones in the animation phase. Advance
 * chooses the state from the parameters, moves the cycle on and hands each stretch it passed to
 * Fire, which looks the operations up in the type registry. Game code steers all this only by
 * writing parameters; a new state shows its effect at the next Advance.
 */
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

namespace {
class AnimatorSystem : public SceneSystem {
 public:
  explicit AnimatorSystem(Scene& scene) {
    scene.AddFrameHook(Scene::kPhaseAnimation, [this](float dt) {
      // Walks by index because a fired operation may create objects whose animators are appended
      // here, which would invalidate iterators.
      for (std::size_t i = 0; i < animators.size(); ++i)
        if (animators[i]->isActiveAndEnabled()) animators[i]->Advance(dt);
    });
  }
  std::vector<Animator*> animators;
};
}  // namespace

Animator::Animator() = default;
// Copies the authored data and current parameter values, but not the playback position, the write
// count or attached_; the copy enters the list through its own OnAttach.
Animator::Animator(const Animator& o)
    : Component(o), parameters(o.parameters), states(o.states), events(o.events), speed(o.speed) {}

Animator::~Animator() {
  // An animator that was never attached is in no list and may have no scene to ask.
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

const std::string& Animator::state() const {
  static const std::string none;
  int s = Choose();
  return s >= 0 ? states[s].name : none;
}

int Animator::Choose() const {
  int fallback = -1;
  for (std::size_t i = 0; i < states.size(); ++i) {
    // The default is only remembered, not returned, so a state whose condition holds wins even
    // when it is listed after the default.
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
    // The range includes from and excludes to, so an event at 0.5 fires once when one frame ends
    // at 0.5 and the next begins there.
    if (!(e.time >= from && e.time < to)) continue;
    bool called = false;
    GameObject& o = gameObject();
    // The first behaviour that has the operation takes the event; later ones are not called.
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

void Animator::Advance(float dt) {
  int s = Choose();
  if (s != current_) {
    current_ = s;
    cycle_ = 0;
  }
  if (current_ < 0) return;
  float len = states[current_].length > 1e-3f ? states[current_].length : 1e-3f;
  float step = dt * speed / len;
  // Written as a negation so that NaN stops here too, along with a zero or negative speed.
  if (!(step > 0)) return;
  // A long frame may pass several cycles; fire each crossing once per cycle, at most a few.
  float from = cycle_;
  // From cycle 0.9 a step of 0.3 gives to = 1.2: Fire covers 0.9 to 1, then 0 to 0.2, and the
  // cycle ends at 0.2. Steps above 4 cycles are cut, which bounds the calls after a long stall.
  float to = cycle_ + std::min(step, 4.0f);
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
  t.Records("states", &Animator::states, [](FieldBuilder<AnimState>& r) {
    r.Field("name", &AnimState::name);
    r.Field("when", &AnimState::when);
    r.Field("length", &AnimState::length);
  });
  t.Records("events", &Animator::events, [](FieldBuilder<AnimEvent>& r) {
    r.Field("state", &AnimEvent::state);
    r.Field("time", &AnimEvent::time);
    r.Field("op", &AnimEvent::op);
  });
  t.Field("speed", &Animator::speed);
}

}  // namespace fp
