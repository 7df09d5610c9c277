/*
 * Runs timed changes of transforms, or of values behind callbacks, from a pool of reusable slots.
 * The creating calls take a slot through New and fill in its kind and goal; Advance then moves
 * each live tween on by the frame time, reading its start value only when it first runs. Ended,
 * killed and orphaned tweens are gathered during the pass and their slots freed after it, when
 * completion actions run. Slots are referred to by index in live_, free_ and finished_, and a slot
 * must never be in free_ while a live tween uses it.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace fp {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float c1 = 1.70158f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
    // The Back curves leave the 0 to 1 range on purpose: at t = 0.5 InBack gives about -0.09 and
    // OutBack about 1.09, so apply callbacks must cope with such values.
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    case Ease::OutBounce: {
      // Four parabolas that meet at 1, with low points at 0, 0.75, 0.9375 and 0.984375. For t =
      // 0.5 the second applies: t becomes about -0.045 and the result is about 0.766.
      constexpr float n1 = 7.5625f, d1 = 2.75f;
      if (t < 1 / d1) return n1 * t * t;
      if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
      }
      if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
      }
      t -= 2.625f / d1;
      return n1 * t * t + 0.984375f;
    }
  }
  return t;
}

bool ParseEase(const std::string& name, Ease& out) {
  static const std::pair<const char*, Ease> names[] = {
      {"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
      {"InOutCubic", Ease::InOutCubic}, {"InSine", Ease::InSine},   {"OutSine", Ease::OutSine},
      {"InOutSine", Ease::InOutSine},   {"InBack", Ease::InBack},   {"OutBack", Ease::OutBack},
      {"OutBounce", Ease::OutBounce},
  };
  for (auto& [n, e] : names)
    if (name == n) {
      out = e;
      return true;
    }
  // `out` is left as it was when no name matches exactly, case included.
  return false;
}

// Takes a freed slot, reset to defaults, before growing the pool. A zero, negative or NaN duration
// becomes 0, which completes on the first step after any delay. The token tells later whether the
// owner still exists; the raw transform pointer may be used only after that check.
Tween& Tweens::New(GameObject& owner, float duration) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
    pool_[index] = Tween{};
  } else {
    index = static_cast<std::uint32_t>(pool_.size());
    pool_.emplace_back();
  }
  Tween& t = pool_[index];
  t.active_ = true;
  t.duration_ = duration > 0 ? duration : 0;
  t.target_ = owner.token();
  t.transform_ = &owner.transform();
  live_.push_back(index);
  ++running_;
  return t;
}

Tween& Tweens::Move(Transform& tr, Vec3 to, float d) {
  Tween& t = New(tr.gameObject(), d);
  t.kind_ = Tween::Kind::Position;
  t.toV_ = to;
  return t;
}
Tween& Tweens::MoveLocal(Transform& tr, Vec3 to, float d) {
  Tween& t = New(tr.gameObject(), d);
  t.kind_ = Tween::Kind::LocalPosition;
  t.toV_ = to;
  return t;
}
Tween& Tweens::Rotate(Transform& tr, Quat to, float d) {
  Tween& t = New(tr.gameObject(), d);
  t.kind_ = Tween::Kind::Rotation;
  t.toQ_ = to;
  return t;
}
Tween& Tweens::RotateLocal(Transform& tr, Quat to, float d) {
  Tween& t = New(tr.gameObject(), d);
  t.kind_ = Tween::Kind::LocalRotation;
  t.toQ_ = to;
  return t;
}
Tween& Tweens::Scale(Transform& tr, Vec3 to, float d) {
  Tween& t = New(tr.gameObject(), d);
  t.kind_ = Tween::Kind::Scale;
  t.toV_ = to;
  return t;
}

Tween& Tweens::ColorTo(GameObject& owner, std::function<Color()> get,
                       std::function<void(Color)> set, Color to, float d) {
  // Both callbacks share this colour: the begin callback fills it when the tween first runs, so
  // the fade starts from the colour at that moment, not at creation.
  auto from = std::make_shared<Color>();
  return Value(
      owner, d, [from, set, to](float f) { set(Lerp(*from, to, f)); },
      [from, get] { *from = get(); });
}

Tween& Tweens::Value(GameObject& owner, float d, std::function<void(float)> apply,
                     std::function<void()> begin) {
  Tween& t = New(owner, d);
  t.kind_ = Tween::Kind::Value;
  t.apply_ = std::move(apply);
  t.onBegin_ = std::move(begin);
  return t;
}

// Only marks the tweens, leaving live_ intact, so it can be called while Advance is walking the
// list. The next Advance to reach them frees the slots without running their completion actions.
void Tweens::Kill(const GameObject& owner) {
  for (auto i : live_) {
    Tween& t = pool_[i];
    if (t.active_ && t.target_ && t.target_->object == &owner) t.active_ = false;
  }
}

void Tweens::Advance(float dt) {
  finished_.clear();
  liveNext_.clear();
  // Tweens created by completion actions join `live_` after this pass.
  std::size_t count = live_.size();
  for (std::size_t k = 0; k < count; ++k) {
    std::uint32_t i = live_[k];
    Tween& t = pool_[i];
    if (!t.active_ || !t.target_ || !t.target_->object) {
      t.active_ = false;
      t.onComplete_ = nullptr;
      finished_.push_back(i);
      continue;
    }
    float step = dt;
    if (t.delay_ > 0) {
      // With 0.1 s of delay left and a frame of 0.25 s, delay_ becomes -0.15 and the tween
      // advances by 0.15 s in this same frame.
      t.delay_ -= dt;
      if (t.delay_ > 0) {
        liveNext_.push_back(i);
        continue;
      }
      step = -t.delay_;  // the part of the frame left after the delay
      t.delay_ = 0;
    }
    Transform& tr = *t.transform_;
    if (!t.begun_) {
      t.begun_ = true;
      switch (t.kind_) {
        case Tween::Kind::Position:
          t.fromV_ = tr.position();
          break;
        case Tween::Kind::LocalPosition:
          t.fromV_ = tr.localPosition();
          break;
        case Tween::Kind::Rotation:
          t.fromQ_ = tr.rotation();
          break;
        case Tween::Kind::LocalRotation:
          t.fromQ_ = tr.localRotation();
          break;
        case Tween::Kind::Scale:
          t.fromV_ = tr.localScale();
          break;
        case Tween::Kind::Value:
          if (t.onBegin_) t.onBegin_();
          break;
      }
    }
    t.elapsed_ += step;
    float raw = t.duration_ > 0 ? std::min(t.elapsed_ / t.duration_, 1.0f) : 1.0f;
    // The last step uses exactly 1 instead of the curve's rounded end, and the vector kinds below
    // set the goal itself, so no error is left behind.
    float f = raw >= 1.0f ? 1.0f : Evaluate(t.ease_, raw);
    switch (t.kind_) {
      case Tween::Kind::Position:
        tr.SetPosition(raw >= 1 ? t.toV_ : Lerp(t.fromV_, t.toV_, f));
        break;
      case Tween::Kind::LocalPosition:
        tr.SetLocalPosition(raw >= 1 ? t.toV_ : Lerp(t.fromV_, t.toV_, f));
        break;
      case Tween::Kind::Rotation:
        tr.SetRotation(Slerp(t.fromQ_, t.toQ_, f));
        break;
      case Tween::Kind::LocalRotation:
        tr.SetLocalRotation(Slerp(t.fromQ_, t.toQ_, f));
        break;
      case Tween::Kind::Scale:
        tr.SetLocalScale(raw >= 1 ? t.toV_ : Lerp(t.fromV_, t.toV_, f));
        break;
      case Tween::Kind::Value:
        t.apply_(f);
        break;
    }
    if (raw >= 1.0f) {
      finished_.push_back(i);
    } else {
      liveNext_.push_back(i);
    }
  }
  // Tweens created by callbacks during the pass sit past `count`; they are carried over here and
  // take their first step in the next Advance.
  for (std::size_t k = count; k < live_.size(); ++k) liveNext_.push_back(live_[k]);
  // Completion actions run after the pass; they may start new tweens.
  std::swap(live_, liveNext_);
  for (std::size_t k = 0; k < finished_.size(); ++k) {
    Tween& t = pool_[finished_[k]];
    // The action is moved out and the slot reset and freed before the call, because the action may
    // create a tween that reuses this very slot. `alive` is checked here, not during the pass,
    // since an earlier action in this loop may have killed the tween or destroyed its owner.
    auto done = std::move(t.onComplete_);
    bool alive = t.active_ && t.target_ && t.target_->object;
    t = Tween{};
    free_.push_back(finished_[k]);
    --running_;
    if (done && alive) done();
  }
}

}  // namespace fp
