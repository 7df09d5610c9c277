// The scene: owner of every object, and the frame loop that drives their behaviours.
//
// One frame, in order:
//   1. input is sampled (the runner fills `input()` before calling Frame);
//   2. OnStart of every enabled behaviour that has not started, so that it has restored its
//      state before any trigger hook of the frame reaches it;
//   3. fixed physics steps of fixedDeltaTime (0.02 s) as the accumulator allows; in each, collider
//      poses are synchronised from the scene and trigger exit, enter and stay are dispatched, and
//      behaviours made by those hooks then start before the next step;
//   4. Update, in scene order;
//   5. timed tasks whose wait has ended are resumed;
//   6. tweens advance and run their completion actions;
//   7. navigation agents move, then animators advance and fire their events, then paint brushes
//      paint the surfaces under them;
//   8. LateUpdate;
//   9. objects whose destruction is due are removed.
// Rendering (window builds only) follows, outside the scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Object.h"
#include "platform/Registry.h"
#include "platform/TaskScheduler.h"
#include "platform/Tween.h"
#include "platform/render/Input.h"

namespace fp {

class PhysicsWorld;
class NavWorld;
class Collider;
class Animator;
class NavMeshAgent;
class Camera;

// Engine-wide systems that components register with; each engine module adds what it needs.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // --- objects ---
  // A new active object at the root (or under `parent`), not yet holding components.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // A new object in the template library (never live, never dispatched).
  GameObject& CreateTemplate(std::string name, Transform* parent = nullptr);
  GameObject* FindTemplate(std::string_view name) const;
  const std::vector<GameObject*>& templateRoots() const { return templateRoots_; }
  // An authored data object (e.g. the save store); lives beside the scene, never dispatched.
  GameObject& CreateAsset(std::string name);
  GameObject* FindAsset(std::string_view name) const;

  // Deep-copies `original` (a template or a live object). References inside the copied tree are
  // remapped to the copy; references outside it are kept. The copy's OnCreate and OnEnable run at
  // once (when it is active), its OnStart before its first Update.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);

  // Removes the object and its children at the end of the frame in which `delay` has passed.
  void Destroy(GameObject& object, float delay = 0.0f);

  // Finds a live object by path: "/A/B" from the roots; "A/B" also matches from the roots.
  GameObject* Find(std::string_view path) const;
  const std::vector<Transform*>& roots() const { return roots_; }
  std::size_t objectCount() const { return objects_.size(); }
  // Changes whenever a component joins the scene, an object changes parent or objects are
  // destroyed: what engine systems that cache a walk of the hierarchy test it against.
  std::uint64_t structureVersion() const { return structure_; }

  template <typename T>
  T* FindObjectOfType() const {
    const TypeInfo& t = Registry::Of<T>();
    return static_cast<T*>(FindObjectOfType(t));
  }
  Component* FindObjectOfType(const TypeInfo& type) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_)
      if (!o->isTemplate() && !o->destroyed() && o->activeInHierarchy() && !o->isAsset_)
        for (auto& c : o->components())
          if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }

  // --- the loop ---
  // Runs every pending OnCreate/OnEnable of the loaded scene (all creates before any start).
  void Awake();
  void Frame(float deltaTime);
  // Game time since the scene started. Kept in double internally, so that an hour of 1/60 s
  // frames adds up to an hour (a float sum drifts by seconds and stops growing after six days).
  float time() const { return static_cast<float>(time_); }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float dt) { fixedDeltaTime_ = dt; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  long frameCount() const { return frameCount_; }
  long physicsStepCount() const { return physicsSteps_; }
  bool inFixedStep() const { return inFixedStep_; }
  // Behaviours on the per-frame walks (only types that override Update / LateUpdate join them).
  std::size_t updateCount() const;
  std::size_t lateUpdateCount() const;

  InputState& input() { return input_; }
  const InputState& input() const { return input_; }

  TaskScheduler& tasks() { return tasks_; }
  Tweens& tweens() { return tweens_; }
  PhysicsWorld& physics();
  NavWorld& navigation();

  // Named figures behaviours contribute to the headless summary (e.g. "balance").
  std::unordered_map<std::string, double>& stats() { return stats_; }

  // Engine components register per-frame work here (agents, animators, cameras).
  void AddFrameHook(int phase, std::function<void(float)> fn);
  enum FramePhase {
    kPhaseBeforePhysicsStep = 0,
    kPhaseNavigation = 1,
    kPhaseAnimation = 2,
    kPhasePaint = 3,
  };

  // Lets engine modules keep their state in the scene without the scene knowing them.
  template <typename S>
  S& System() {
    auto it = systems_.find(typeid(S));
    if (it == systems_.end()) it = systems_.emplace(typeid(S), std::make_unique<S>(*this)).first;
    return static_cast<S&>(*it->second);
  }

  // Called by GameObject and Component; not for game code.
  void OnActiveChanged(GameObject& object);
  void OnEnabledChanged(Component& component);
  void OnComponentAdded(Component& component);
  void OnParentChanged(Transform& t, Transform* oldParent);
  std::vector<Transform*>& RootList() { return roots_; }

 private:
  friend class GameObject;
  GameObject& NewObject(std::string name, Transform* parent, bool isTemplate, bool isAsset);
  void ActivateTree(GameObject& root);
  void Notify(GameObject& object, bool nowActive);
  void CreateBehaviour(Behaviour& b);
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  void Track(Behaviour& b);
  void Untrack(Behaviour& b);
  void FixedStep();
  void RunStarts();
  void RemoveDue();
  void DestroyNow(GameObject& object);
  GameObject& InstantiateAt(const GameObject& original, Transform* parent, const Vec3* position,
                            const Quat* rotation);
  GameObject* CopyTree(const GameObject& src, Transform* parent,
                       std::vector<std::pair<const GameObject*, GameObject*>>& map);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<GameObject*> templateRoots_;
  std::vector<GameObject*> assets_;

  std::vector<Behaviour*> updates_, lateUpdates_;
  std::vector<Behaviour*> pendingStarts_;
  bool walking_ = false;
  bool compactUpdates_ = false;

  struct DueDestroy {
    std::shared_ptr<ObjectToken> token;
    float due;
  };
  std::vector<DueDestroy> destroyQueue_;

  double time_ = 0;
  float deltaTime_ = 0, fixedDeltaTime_ = 0.02f, accumulator_ = 0;
  int targetFrameRate_ = 60;
  long frameCount_ = 0, physicsSteps_ = 0;
  bool inFixedStep_ = false;
  bool awoken_ = false;
  std::uint32_t nextSerial_ = 0;
  std::uint64_t structure_ = 1;

  InputState input_;
  TaskScheduler tasks_;
  Tweens tweens_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<NavWorld> navigation_;
  std::vector<std::pair<int, std::function<void(float)>>> frameHooks_;
  std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
  std::unordered_map<std::string, double> stats_;
};

}  // namespace fp
