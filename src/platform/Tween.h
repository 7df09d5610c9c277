// Tweens: a position, rotation, scale, colour or any value animated over a duration.
//
//   scene.tweens().Move(piece.transform(), target, 0.5f).SetEase(Ease::Linear)
//       .OnComplete([...] { ... });
//
// A tween waits its delay, then takes its start value from the target and runs for its duration
// with its ease (out-quad unless set). Its completion action runs in the tween phase of the frame
// in which it ends. A tween whose target object was destroyed ends without its completion action.
// The reference a factory returns stays valid until the tween ends; configure it at once.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Color.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace fp {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  OutBounce,
};
constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased fraction for t in [0, 1].
float Evaluate(Ease ease, float t);
// Parses an ease name as authored ("Linear", "OutQuad", ...); false when unknown.
bool ParseEase(const std::string& name, Ease& out);

class Tween {
 public:
  Tween& SetEase(Ease e) {
    ease_ = e;
    return *this;
  }
  Tween& SetDelay(float d) {
    delay_ = d;
    return *this;
  }
  Tween& OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return *this;
  }

 private:
  friend class Tweens;
  enum class Kind : std::uint8_t { Position, LocalPosition, Rotation, LocalRotation, Scale, Value };
  Kind kind_ = Kind::Value;
  Ease ease_ = kDefaultEase;
  bool active_ = false;
  bool begun_ = false;
  float delay_ = 0, duration_ = 0, elapsed_ = 0;
  std::shared_ptr<ObjectToken> target_;
  Transform* transform_ = nullptr;
  Vec3 fromV_{}, toV_{};
  Quat fromQ_{}, toQ_{};
  std::function<void(float)> apply_;  // Value tweens: called with the eased fraction
  std::function<void()> onBegin_;     // Value tweens: capture the start value
  std::function<void()> onComplete_;
};

class Tweens {
 public:
  Tween& Move(Transform& t, Vec3 worldTarget, float duration);
  Tween& MoveLocal(Transform& t, Vec3 localTarget, float duration);
  // Rotation tweens take the shortest way.
  Tween& Rotate(Transform& t, Quat worldTarget, float duration);
  Tween& RotateLocal(Transform& t, Quat localTarget, float duration);
  Tween& Scale(Transform& t, Vec3 localTarget, float duration);
  // Colour from `get()` (read when the tween begins) to `to`, written through `set`.
  Tween& ColorTo(GameObject& owner, std::function<Color()> get, std::function<void(Color)> set,
                 Color to, float duration);
  // Any value: `apply` receives the eased fraction 0..1 every frame; `begin` runs when it begins.
  Tween& Value(GameObject& owner, float duration, std::function<void(float)> apply,
               std::function<void()> begin = nullptr);

  // Ends every tween of the object's transform, without completion actions.
  void Kill(const GameObject& owner);
  void Advance(float dt);
  std::size_t running() const { return running_; }

 private:
  Tween& New(GameObject& owner, float duration);
  std::deque<Tween> pool_;
  std::vector<std::uint32_t> free_;
  std::vector<std::uint32_t> live_;
  std::vector<std::uint32_t> liveNext_;
  std::vector<std::uint32_t> finished_;
  std::size_t running_ = 0;
};

}  // namespace fp
