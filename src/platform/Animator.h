// Animation controllers: named boolean parameters, a state chosen from them, and events that call
// a named operation of a behaviour on the same object at set points of a state's cycle.
//
// The state is the first authored state whose `when` parameter is true, else the first state
// without a condition. Each state cycles over `length` seconds; an event at fraction `time` of the
// cycle fires every time the cycle passes it. Animators advance in the animation phase of the
// frame, after tweens.
//
// A state may name a `clip` of the model this animator drives: the first ModelRenderer on its own
// object or below it that has no nearer Animator of its own. The state's cycle is then the clip's
// length, read from the model file's JSON chunk (headless runs too: no geometry is parsed), and
// `length` is only the fallback when the clip cannot be read. On a change of state the previous
// state's clip keeps playing and is blended out over `crossfade` seconds; events belong to the
// current state only. Headless and window runs advance the same clock and fire the same events:
// posing the models is the scene view's job and never feeds back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"

namespace fp {

struct AnimParameter {
  std::string name;
  bool value = false;
};

struct AnimState {
  std::string name;
  std::string when;  // parameter that selects the state; empty: the default state
  float length = 1.0f;
  std::string clip;  // clip of the driven model; empty: no clip (the models stay as they are)
};

struct AnimEvent {
  std::string state;
  float time = 0;  // fraction 0..1 of the cycle
  std::string op;  // operation of a behaviour on this object
};

class Animator : public Component {
 public:
  Animator();
  Animator(const Animator& o);
  ~Animator() override;

  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  std::vector<AnimEvent> events;
  float speed = 1.0f;
  float crossfade = 0.18f;  // seconds to blend from the previous state's clip
  // A boolean the animator keeps itself (empty: none): true while its object moves faster than
  // `movingSpeed` metres a second over the last frame, for things that behaviours move without
  // telling an animator (a hiker on its trail).
  std::string movingParameter;
  float movingSpeed = 0.3f;

  // Unknown names read false; setting one adds it.
  bool GetBool(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  // Counts every write, changed or not (tests check that unchanged values are not rewritten).
  long writes() const { return writes_; }
  const std::string& state() const;
  float cycle() const { return cycle_; }
  void Advance(float dt);

  // The current state (null before the first advance or without states) and its clip's time in
  // seconds; the previous state while it fades out, its time, and the current state's weight
  // (1 once the crossfade is over).
  const AnimState* currentState() const;
  float clipTime() const;
  const AnimState* fadingState() const;
  float fadingTime() const { return fadeFromTime_; }
  float fadeWeight() const { return prev_ >= 0 ? fade_ : 1.0f; }
  // The cycle length of state `index`: its clip's length when it names a readable clip, else its
  // authored length.
  float StateLength(int index) const;
  // The model this animator drives (asset name; empty when none).
  const std::string& drivenModel() const;

 protected:
  void OnAttach() override;

 private:
  int Choose() const;
  void Fire(float from, float to);
  void ResolveLengths() const;
  int current_ = -1;
  float cycle_ = 0;
  int prev_ = -1;           // the state fading out, or -1
  float fadeFromTime_ = 0;  // its clip time, seconds
  float fade_ = 1;          // the current state's weight in the blend
  mutable bool resolved_ = false;
  mutable std::string model_;
  mutable std::vector<float> lengths_;  // per state
  long writes_ = 0;
  bool attached_ = false;
  Vec3 lastPosition_;  // where the object was at the last advance (movingParameter)
  bool placed_ = false;
};

}  // namespace fp
