// Animation controllers: named boolean parameters, a state chosen from them, and events that call
// a named operation of a behaviour on the same object at set points of a state's cycle.
//
// The state is the first authored state whose `when` parameter is true, else the first state
// without a condition. Each state cycles over `length` seconds; an event at fraction `time` of the
// cycle fires every time the cycle passes it. Animators advance in the animation phase of the
// frame, after tweens.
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

  // Unknown names read false; setting one adds it.
  bool GetBool(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  // Counts every write, changed or not (tests check that unchanged values are not rewritten).
  long writes() const { return writes_; }
  const std::string& state() const;
  float cycle() const { return cycle_; }
  void Advance(float dt);

 protected:
  void OnAttach() override;

 private:
  int Choose() const;
  void Fire(float from, float to);
  int current_ = -1;
  float cycle_ = 0;
  long writes_ = 0;
  bool attached_ = false;
};

}  // namespace fp
