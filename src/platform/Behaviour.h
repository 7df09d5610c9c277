// Behaviours: the game's logic, attached to scene objects.
//
// The hook contract. Every hook runs on the main thread, one at a time.
//
//  OnCreate      Once per behaviour, the first time its object is active in the hierarchy: for a
//                loaded scene, for every active object before any OnStart of the scene; for a copy
//                made by Instantiate, at once inside Instantiate; for an object made active later,
//                inside that SetActive call. Runs even if the behaviour itself is disabled.
//                Singletons register their Instance here and read no other singleton.
//  OnEnable      Each time the behaviour becomes enabled while its object is active in the
//                hierarchy (right after OnCreate the first time; again after every SetActive(true)
//                or SetEnabled(true) that switches it on). Runs inside the call that caused it.
//  OnDisable     The mirror of OnEnable, inside the call that switches it off, and before
//                destruction of an enabled, active behaviour.
//  OnStart       Once, in the start phase of the first frame in which the behaviour is enabled and
//                active; the start phase comes before the frame's physics steps, so an enabled
//                behaviour has started before its first trigger hook and its first Update.
//                Behaviours made by a trigger hook start right after that physics step; those
//                made during a frame's Update start in the next frame's start phase.
//  Update        Every frame, in scene order (the order in which behaviours were created).
//  LateUpdate    Every frame, after every Update, timed task, tween and animator of the frame.
//  OnTrigger*    In each fixed physics step (after the frame's start phase), for every
//                overlapping trigger pair: Exit, Enter, then Stay, each with the other collider.
//                They reach the behaviours of the collider's own object even while a behaviour is
//                disabled (its object must be active), so a behaviour can switch itself back on.
//  OnDestroy     When the object is removed at the end of the frame.
//
// Hooks reach only the behaviours whose type overrides them (the registry records which). A hook
// may change anything: Destroy is deferred to the end of the frame, and objects created or
// activated during a walk over the behaviours join the walk only in the next frame.
#pragma once

#include <string_view>

#include "platform/Object.h"
#include "platform/Task.h"

namespace fp {

class Collider;
class Scene;

enum HookBits : unsigned {
  kHookCreate = 1u << 0,
  kHookEnable = 1u << 1,
  kHookDisable = 1u << 2,
  kHookStart = 1u << 3,
  kHookUpdate = 1u << 4,
  kHookLateUpdate = 1u << 5,
  kHookDestroy = 1u << 6,
  kHookTriggerEnter = 1u << 7,
  kHookTriggerStay = 1u << 8,
  kHookTriggerExit = 1u << 9,
};

class Behaviour : public Component {
 public:
  Behaviour() { isBehaviour_ = true; }
  Behaviour(const Behaviour& o) : Component(o) { isBehaviour_ = true; }
  Behaviour& operator=(const Behaviour&) = delete;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnStart() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}

  bool started() const { return started_; }

 protected:
  // Starts a timed task owned by this behaviour. It runs at once up to its first wait; it ends at
  // its next resumption once this behaviour's object is destroyed. Nothing else cancels it.
  void StartTask(Task task);
  // Game time and the time of the current frame (or of the current physics step, inside a
  // trigger hook).
  float time() const;
  float deltaTime() const;

 private:
  friend class Scene;
  bool started_ = false;
  bool created_ = false;
  bool enabledNotified_ = false;  // OnEnable ran without a matching OnDisable
  bool startQueued_ = false;
  int updateSlot_ = -1;
  int lateSlot_ = -1;
};

}  // namespace fp
