/*
 * Carries game objects from creation through activation, copying and frame updates to destruction.
 * Scene owns them in objects_; the lists of roots, templates and assets hold plain pointers into
 * it, and templates and assets stay inactive and get no behaviour hooks. A component enters
 * through OnComponentAdded, which attaches it and tracks its update hooks; OnCreate, OnEnable and
 * OnStart then follow in that order, held back until Awake has run. Frame drives the rest: starts,
 * physics steps, updates, tasks, tweens, late updates and finally removal. Removal comes last and
 * lists are walked by index, so hooks may add or destroy objects while a walk is under way.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/nav/NavWorld.h"
#include "platform/physics/PhysicsWorld.h"

namespace fp {
void Behaviour::StartTask(Task task) {
  scene().tasks().Start(std::move(task), token());
}
float Behaviour::time() const {
  return scene().time();
}
float Behaviour::deltaTime() const {
  return scene().deltaTime();
}

Scene::Scene()
    : physics_(std::make_unique<PhysicsWorld>()), navigation_(std::make_unique<NavWorld>()) {}

// The tokens are emptied in a pass of their own, before the first object is freed, so a destructor
// that looks at another object's token finds null instead of an object already gone. No OnDisable
// or OnDestroy is called on this path.
Scene::~Scene() {
  // Components leave the physics and navigation worlds before those are torn down.
  for (auto& o : objects_) o->token_->object = nullptr;
  objects_.clear();
  systems_.clear();
}

// Counts the filled slots, since Untrack leaves nulls in the list until the end of a frame and
// size() would include them.
std::size_t Scene::updateCount() const {
  return static_cast<std::size_t>(
      std::count_if(updates_.begin(), updates_.end(), [](Behaviour* b) { return b != nullptr; }));
}
std::size_t Scene::lateUpdateCount() const {
  return static_cast<std::size_t>(std::count_if(lateUpdates_.begin(), lateUpdates_.end(),
                                                [](Behaviour* b) { return b != nullptr; }));
}

PhysicsWorld& Scene::physics() {
  return *physics_;
}
NavWorld& Scene::navigation() {
  return *navigation_;
}

// The sort is stable, so hooks of the same phase run in the order they were added.
void Scene::AddFrameHook(int phase, std::function<void(float)> fn) {
  frameHooks_.emplace_back(phase, std::move(fn));
  std::stable_sort(frameHooks_.begin(), frameHooks_.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
}

// ---- objects ----

GameObject& Scene::NewObject(std::string name, Transform* parent, bool isTemplate, bool isAsset) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *obj;
  o.isTemplate_ = isTemplate;
  o.isAsset_ = isAsset;
  // The position in objects_, read before the push. DestroyNow depends on it to find the object
  // without a search, and rewrites it when it moves another object into a gap; serial_ keeps its
  // value through such moves.
  o.index_ = objects_.size();
  o.serial_ = ++nextSerial_;
  objects_.push_back(std::move(obj));
  if (parent) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
    o.transform_.Invalidate();
    // Written directly, without going through RefreshActive, so creating an object runs no
    // activation hooks.
    o.activeInHierarchy_ = !isTemplate && !isAsset && parent->gameObject().activeInHierarchy_;
  } else {
    if (isTemplate)
      templateRoots_.push_back(&o);
    else if (isAsset)
      assets_.push_back(&o);
    else
      roots_.push_back(&o.transform_);
    o.activeInHierarchy_ = !isTemplate && !isAsset;
  }
  return o;
}

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
  // An object created below a template becomes part of that template, so it stays inactive and its
  // components are not attached.
  return NewObject(std::move(name), parent, parent && parent->gameObject().isTemplate(), false);
}

GameObject& Scene::CreateTemplate(std::string name, Transform* parent) {
  return NewObject(std::move(name), parent, true, false);
}

GameObject& Scene::CreateAsset(std::string name) {
  return NewObject(std::move(name), nullptr, false, true);
}

GameObject* Scene::FindTemplate(std::string_view name) const {
  for (GameObject* t : templateRoots_)
    if (t->name() == name) return t;
  return nullptr;
}

GameObject* Scene::FindAsset(std::string_view name) const {
  for (GameObject* a : assets_)
    if (a->name() == name) return a;
  return nullptr;
}

// For "/UI/Panel/Button" the leading slash is dropped, "UI" is matched against the root names and
// "Panel/Button" is looked up below that root. Several roots may share a name: when the rest is
// not found under one, the search goes on to the next. Inactive roots are matched too.
GameObject* Scene::Find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (Transform* r : roots_) {
    if (r->gameObject().name() != first || r->gameObject().destroyed()) continue;
    Transform* t = rest.empty() ? r : r->Find(rest);
    if (t) return &t->gameObject();
  }
  return nullptr;
}

// Looks in the order of objects_, which DestroyNow changes by moving the last object into a gap,
// so with several matches the one returned can differ after a removal.
Component* Scene::FindObjectOfType(const TypeInfo& type) const {
  for (auto& o : objects_) {
    if (o->isTemplate_ || o->isAsset_ || o->destroyed_ || !o->activeInHierarchy_) continue;
    if (Component* c = o->GetComponent(type)) return c;
  }
  return nullptr;
}

// Before Awake a behaviour is only attached and tracked, and Awake runs its hooks later.
// InstantiateAt also calls this while its copies are still flagged inactive, so there too the
// hooks wait, for ActivateTree.
void Scene::OnComponentAdded(Component& c) {
  ++structure_;
  GameObject& o = c.gameObject();
  if (o.isTemplate_ || o.isAsset_) return;
  c.OnAttach();
  if (!c.IsBehaviour()) return;
  auto& b = static_cast<Behaviour&>(c);
  Track(b);
  if (awoken_ && o.activeInHierarchy_) {
    CreateBehaviour(b);
    if (b.enabled()) EnableBehaviour(b);
  }
}

// Stores the slot in the behaviour so that Untrack can clear it without a search; a slot of -1
// means not in that list. Types that override neither hook are not listed and cost nothing per
// frame.
void Scene::Track(Behaviour& b) {
  unsigned hooks = b.type().hooks;
  if (hooks & kHookUpdate) {
    b.updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(&b);
  }
  if (hooks & kHookLateUpdate) {
    b.lateSlot_ = static_cast<int>(lateUpdates_.size());
    lateUpdates_.push_back(&b);
  }
}

// Slots are nulled, not erased, because Frame may be walking these lists by index and erasing
// would shift later behaviours under it. The gaps are closed at the end of Frame.
void Scene::Untrack(Behaviour& b) {
  if (b.updateSlot_ >= 0) updates_[b.updateSlot_] = nullptr;
  if (b.lateSlot_ >= 0) lateUpdates_[b.lateSlot_] = nullptr;
  b.updateSlot_ = b.lateSlot_ = -1;
  compactUpdates_ = true;
  for (auto& p : pendingStarts_)
    if (p == &b) p = nullptr;
}

// The flag is set before the hook, so an OnCreate that switches its own object off and on does not
// get called a second time.
void Scene::CreateBehaviour(Behaviour& b) {
  if (b.created_) return;
  b.created_ = true;
  if (b.type().hooks & kHookCreate) b.OnCreate();
}

// enabledNotified_ pairs the hooks: no second OnEnable without an OnDisable between them. The
// start is queued before OnEnable runs, so behaviours enabled from inside that hook queue behind
// this one.
void Scene::EnableBehaviour(Behaviour& b) {
  if (b.enabledNotified_) return;
  b.enabledNotified_ = true;
  if (!b.started_ && !b.startQueued_) {
    b.startQueued_ = true;
    pendingStarts_.push_back(&b);
  }
  if (b.type().hooks & kHookEnable) b.OnEnable();
}

// A start still waiting in pendingStarts_ is left there; RunStarts drops it if the behaviour is
// still off by then.
void Scene::DisableBehaviour(Behaviour& b) {
  if (!b.enabledNotified_) return;
  b.enabledNotified_ = false;
  if (b.type().hooks & kHookDisable) b.OnDisable();
}

// Brings every behaviour of the object up to date with its active state; children follow.
void Scene::Notify(GameObject& o, bool nowActive) {
  if (!awoken_ || o.isTemplate_ || o.isAsset_) return;
  // Index loop: a hook may add components to this object.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (!c->IsBehaviour()) continue;
    auto& b = static_cast<Behaviour&>(*c);
    if (nowActive) {
      if (!o.activeInHierarchy_) return;  // a hook switched the object off again
      CreateBehaviour(b);
      if (b.enabled() && o.activeInHierarchy_) EnableBehaviour(b);
    } else {
      // Needs no test of enabled(): a behaviour that was never told it was on is skipped inside
      // DisableBehaviour.
      DisableBehaviour(b);
    }
  }
}

// Hooks run only where the effective state changes. If a parent goes off, a child with activeSelf_
// true changes from on to off and is notified, while a child with activeSelf_ false was off
// already and stays silent. Children are visited in both cases and compare for themselves.
void GameObject::RefreshActive(bool parentActive) {
  bool now = !isTemplate_ && !isAsset_ && parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    // Engine components first, so that the behaviours' hooks find them up to date.
    for (std::size_t i = 0; i < components_.size(); ++i)
      if (!components_[i]->IsBehaviour()) components_[i]->OnActiveChanged();
    scene_->Notify(*this, now);
  }
  // Children see the state this object has after its own hooks.
  for (std::size_t i = 0; i < transform_.children_.size(); ++i)
    transform_.children_[i]->owner_->RefreshActive(activeInHierarchy_);
}

// An object without a parent counts as having an active one, so a root depends on its own
// activeSelf_ alone.
void Scene::OnActiveChanged(GameObject& o) {
  Transform* p = o.transform_.parent_;
  o.RefreshActive(p ? p->gameObject().activeInHierarchy_ : true);
}

// The parent link must already point to the new parent here, because the active state is worked
// out again from it.
void Scene::OnParentChanged(Transform& t, Transform*) {
  ++structure_;
  OnActiveChanged(t.gameObject());
}

// Expects enabled() to hold the new value already. On an inactive object nothing happens now:
// Notify reads enabled() when the object comes on.
void Scene::OnEnabledChanged(Component& c) {
  if (!c.IsBehaviour() || !awoken_) return;
  auto& b = static_cast<Behaviour&>(c);
  GameObject& o = c.gameObject();
  if (o.isTemplate_ || o.isAsset_ || !o.activeInHierarchy_) return;
  if (c.enabled()) {
    CreateBehaviour(b);
    EnableBehaviour(b);
  } else {
    DisableBehaviour(b);
  }
}

// Gathers the active objects parents first, and children in scene order because they are pushed in
// reverse: A with children B and C gives A, B, B's subtree, C. An inactive object ends its branch.
// The list is fixed before any hook runs, so the active flag is tested again in the loops below,
// as an earlier hook may have switched an object off.
void Scene::ActivateTree(GameObject& root) {
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy_) continue;
    order.push_back(o);
    for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  // Every OnCreate of the tree before any OnEnable of it.
  for (GameObject* o : order)
    for (std::size_t i = 0; i < o->components_.size(); ++i)
      if (o->components_[i]->IsBehaviour() && o->activeInHierarchy_)
        CreateBehaviour(static_cast<Behaviour&>(*o->components_[i]));
  for (GameObject* o : order)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->IsBehaviour() && c->enabled() && o->activeInHierarchy_)
        EnableBehaviour(static_cast<Behaviour&>(*c));
    }
}

void Scene::Awake() {
  if (awoken_) return;
  // Set before any hook runs, so that components and copies made by those hooks go live at once
  // through OnComponentAdded or InstantiateAt; they are not in the list gathered below.
  awoken_ = true;
  std::vector<Transform*> roots = roots_;
  std::vector<GameObject*> order;
  for (Transform* r : roots) {
    std::vector<GameObject*> stack{&r->gameObject()};
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->activeInHierarchy_) continue;
      order.push_back(o);
      for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
        stack.push_back(&(*it)->gameObject());
    }
  }
  // The loaded scene goes live: engine components of its active objects hear it (their authored
  // fields are all read by now), before any behaviour's OnCreate.
  for (GameObject* o : order)
    for (std::size_t i = 0; i < o->components_.size(); ++i)
      if (!o->components_[i]->IsBehaviour()) o->components_[i]->OnActiveChanged();
  // These passes span all the gathered roots, so an OnEnable under one root can count on OnCreate
  // having been called for active behaviours under another.
  for (GameObject* o : order)
    for (std::size_t i = 0; i < o->components_.size(); ++i)
      if (o->components_[i]->IsBehaviour() && o->activeInHierarchy_)
        CreateBehaviour(static_cast<Behaviour&>(*o->components_[i]));
  for (GameObject* o : order)
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->IsBehaviour() && c->enabled() && o->activeInHierarchy_)
        EnableBehaviour(static_cast<Behaviour&>(*c));
    }
}

// ---- copies ----

namespace {
// Answers null for anything outside the copied tree; the remap functions of the fields then keep
// the original reference, so a copy still points to shared outside objects.
struct TreeRemapper : Remapper {
  std::unordered_map<const GameObject*, GameObject*> map;
  explicit TreeRemapper(const std::vector<std::pair<const GameObject*, GameObject*>>& m) {
    map.reserve(m.size());
    for (auto& [from, to] : m) map.emplace(from, to);
  }
  GameObject* MapObject(GameObject* original) const override {
    auto it = map.find(original);
    return it == map.end() ? nullptr : it->second;
  }
  // Finds the copy by position. With components A, B and C where B has no clone, C is the third in
  // the source but only one copied component precedes it, so its copy is at index 1. This holds
  // only while the copy has the components CopyTree gave it, which is why remapping comes before
  // any attach or hook.
  Component* MapComponent(Component* original) const override {
    GameObject* to = MapObject(&original->gameObject());
    if (!to) return nullptr;
    // Components without a copy are left out of the copy, so count only those that were copied.
    const auto& src = original->gameObject().components();
    std::size_t copied = 0;
    for (std::size_t i = 0; i < src.size(); ++i) {
      if (src[i].get() == original) {
        if (!src[i]->type().clone) return nullptr;
        return copied < to->components().size() ? to->components()[copied].get() : nullptr;
      }
      if (src[i]->type().clone) ++copied;
    }
    return nullptr;
  }
};

// Reference fields carry a remap function. Records carry none and are entered element by element,
// to any depth of nesting; other kinds hold plain values and are passed over.
void RemapFields(const std::vector<FieldDesc>& fields, void* obj, const Remapper& m) {
  for (const FieldDesc& f : fields) {
    void* field = f.address(obj);
    if (f.remap) {
      f.remap(field, m);
    } else if (f.kind == FieldKind::Records) {
      for (std::size_t i = 0, n = f.size(field); i < n; ++i)
        RemapFields(f.recordFields, f.element(field, i), m);
    }
  }
}
}  // namespace

// Copies parents before their children, in scene order, without recursion: a tree may be as deep
// as the game makes it.
GameObject* Scene::CopyTree(const GameObject& src, Transform* parent,
                            std::vector<std::pair<const GameObject*, GameObject*>>& map) {
  // Decided by the new parent, not by the source: a template copied to the top level or under a
  // live object becomes live, and a live object copied under a template becomes part of it.
  bool live = !(parent && parent->gameObject().isTemplate());
  struct Pending {
    const GameObject* source;
    GameObject* copyParent;
  };
  GameObject* root = nullptr;
  std::vector<Pending> stack{{&src, nullptr}};
  while (!stack.empty()) {
    Pending next = stack.back();
    stack.pop_back();
    const GameObject& s = *next.source;
    // Created without a parent, so NewObject has just appended it to one of the root lists and the
    // pop_back below removes exactly that entry.
    GameObject& o = NewObject(s.name(), nullptr, !live, false);
    // Detached until the whole tree is built, so that no hook sees half a copy.
    if (live)
      roots_.pop_back();
    else
      templateRoots_.pop_back();
    o.activeInHierarchy_ = false;
    o.tag_ = s.tag_;
    o.layer_ = s.layer_;
    o.activeSelf_ = s.activeSelf_;
    o.transform_.localPosition_ = s.transform_.localPosition_;
    o.transform_.localRotation_ = s.transform_.localRotation_;
    o.transform_.localScale_ = s.transform_.localScale_;
    o.transform_.Invalidate();
    map.emplace_back(&s, &o);
    for (auto& c : s.components_) {
      if (!c->type().clone) continue;
      // The clone's references still point into the source tree until InstantiateAt remaps them,
      // and OnAttach has not been called on it yet.
      auto copy = c->type().clone(*c);
      copy->owner_ = &o;
      copy->type_ = c->type_;
      o.components_.push_back(std::move(copy));
    }
    if (next.copyParent) {
      // Links go only between copies, and the root stays loose. A tree can therefore be copied
      // under one of its own objects without the walk running into the new copy.
      o.transform_.parent_ = &next.copyParent->transform_;
      next.copyParent->transform_.children_.push_back(&o.transform_);
      o.transform_.Invalidate();
    } else {
      root = &o;
    }
    const auto& children = s.transform_.children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back({&(*it)->gameObject(), &o});
  }
  return root;
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateAt(original, parent, nullptr, nullptr);
}

GameObject& Scene::Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               Transform* parent) {
  return InstantiateAt(original, parent, &position, &rotation);
}

// The order of steps matters. References are remapped once the whole tree exists, since a field
// may point to an object copied later; the tree is then linked and placed before OnAttach, so
// components attach at their final position; flags and hooks come last.
GameObject& Scene::InstantiateAt(const GameObject& original, Transform* parent,
                                 const Vec3* position, const Quat* rotation) {
  std::vector<std::pair<const GameObject*, GameObject*>> map;
  GameObject* root = CopyTree(original, parent, map);
  TreeRemapper remapper(map);
  for (auto& [from, to] : map) {
    to->isTemplate_ = parent && parent->gameObject().isTemplate();
    for (auto& c : to->components_) RemapFields(c->type().fields, c.get(), remapper);
  }
  // Attach to the scene.
  Transform& t = root->transform_;
  if (parent) {
    t.parent_ = parent;
    parent->children_.push_back(&t);
    t.Invalidate();
  } else if (root->isTemplate_) {
    templateRoots_.push_back(root);
  } else {
    roots_.push_back(&t);
  }
  // Applied after the parent link is set. A null pointer keeps the local placement copied from the
  // original.
  if (position) t.SetPosition(*position);
  if (rotation) t.SetRotation(*rotation);
  for (auto& [from, to] : map)
    for (auto& c : to->components_) OnComponentAdded(*c);
  bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
  // Set hierarchy flags first without hooks, then run the tree's hooks in order.
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    Transform* p = o->transform_.parent_;
    bool pa = o == root ? parentActive : p->gameObject().activeInHierarchy_;
    // Parents are popped before their children are pushed, so the parent's flag is final by the
    // time a child reads it.
    o->activeInHierarchy_ = !o->isTemplate_ && pa && o->activeSelf_;
    for (Transform* c : o->transform_.children_) stack.push_back(&c->gameObject());
  }
  // Engine components hear their state before the first behaviour hook, as in Awake, but here
  // those on inactive objects are told as well.
  for (auto& [from, to] : map)
    for (std::size_t i = 0; i < to->components_.size(); ++i)
      if (!to->components_[i]->IsBehaviour()) to->components_[i]->OnActiveChanged();
  if (awoken_ && root->activeInHierarchy_) ActivateTree(*root);
  return *root;
}

// ---- destruction ----

void Scene::Destroy(GameObject& object, float delay) {
  // destroyed_ is set only when the object is really removed, so two calls queue two entries;
  // RemoveDue copes with that through the token. A zero or negative delay makes the object due at
  // the current time, so it goes at the end of the frame; a delay of 0.5 at time 10 makes it due
  // at 10.5.
  if (object.destroyed_) return;
  destroyQueue_.push_back({object.token(), time() + (delay > 0 ? delay : 0)});
}

// Works in two passes: first the hooks of the whole subtree, parents first, then the freeing. An
// OnDestroy can therefore still reach other objects of the tree, though some may already be marked
// destroyed.
void Scene::DestroyNow(GameObject& root) {
  ++structure_;
  std::vector<GameObject*> order;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (o->destroyed_) continue;
    order.push_back(o);
    for (Transform* c : o->transform_.children_) stack.push_back(&c->gameObject());
  }
  for (GameObject* o : order) {
    o->destroyed_ = true;
    for (auto& c : o->components_) {
      if (!c->IsBehaviour()) continue;
      auto& b = static_cast<Behaviour&>(*c);
      if (o->activeInHierarchy_) DisableBehaviour(b);
      // OnDestroy is kept for behaviours that got as far as OnCreate; one on an object that was
      // never active gets neither.
      if (b.created_ && (b.type().hooks & kHookDestroy)) b.OnDestroy();
      Untrack(b);
    }
  }
  // Detach the root from its parent or from its list of roots.
  Transform& t = root.transform_;
  auto drop = [](auto& list, auto* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  };
  if (t.parent_)
    drop(t.parent_->children_, &t);
  else if (root.isTemplate_)
    drop(templateRoots_, &root);
  else if (root.isAsset_)
    drop(assets_, &root);
  else
    drop(roots_, &t);
  for (GameObject* o : order) {
    // Emptied before the object is freed, so holders of the token see null from here on.
    o->token_->object = nullptr;
    std::size_t i = o->index_;
    // Removes without shifting the list: with five objects and index 1 leaving, the object at 4
    // moves to 1, gets index_ 1, and the last slot is popped. For the last object the swap is with
    // itself and changes nothing.
    std::swap(objects_[i], objects_.back());
    objects_[i]->index_ = i;
    objects_.pop_back();  // destroys the object and its components
  }
}

void Scene::RemoveDue() {
  if (destroyQueue_.empty()) return;
  std::size_t keep = 0;
  // Due entries are moved out first because an OnDestroy may call Destroy, which appends to
  // destroyQueue_ and would upset a loop over it. Such new entries wait for the next call.
  std::vector<DueDestroy> due;
  for (auto& d : destroyQueue_) {
    if (!d.token->object) continue;
    if (TaskScheduler::Reached(d.due, time()))
      due.push_back(d);
    else
      destroyQueue_[keep++] = d;
  }
  destroyQueue_.resize(keep);
  for (auto& d : due)
    if (d.token->object) DestroyNow(*d.token->object);
}

// ---- the loop ----

void Scene::RunStarts() {
  // Behaviours made by an OnStart also start before this frame's updates.
  while (!pendingStarts_.empty()) {
    // Swapped out so that an OnStart can queue further behaviours without touching the list being
    // walked.
    std::vector<Behaviour*> batch;
    batch.swap(pendingStarts_);
    for (Behaviour* b : batch) {
      if (!b) continue;
      b->startQueued_ = false;
      // One that is off now is dropped, not kept waiting. Its startQueued_ is already cleared, so
      // EnableBehaviour queues it again when it comes back on.
      if (b->started_ || !b->isActiveAndEnabled()) continue;
      b->started_ = true;
      if (b->type().hooks & kHookStart) b->OnStart();
    }
  }
}

void Scene::FixedStep() {
  inFixedStep_ = true;
  System<PhysicsSystem>().Step();
  ++physicsSteps_;
  inFixedStep_ = false;
}

void Scene::Frame(float dt) {
  if (!awoken_) Awake();
  // Written as a negated test so that NaN, which fails any comparison, becomes 0 just as a
  // negative step does.
  if (!(dt >= 0)) dt = 0;
  deltaTime_ = dt;
  time_ += dt;
  ++frameCount_;
  tasks_.SetNow(time());
  Log::SetGameTime(time());

  accumulator_ += dt;
  for (auto& [phase, fn] : frameHooks_)
    if (phase == kPhaseBeforePhysicsStep) fn(dt);
  // Guard against a spiral after a long stall: at most a quarter second of steps per frame.
  // Only a backlog left over after the cap is dropped; the remainder of an ordinary frame is kept.
  int maxSteps = static_cast<int>(0.25f / fixedDeltaTime_) + 1;
  // With a fixed step of 0.02 the cap is 12 + 1 = 13 steps.
  int steps = 0;
  // Pending starts run before every physics step: a zone or pile restores its saved state before
  // the first trigger hook can reach it, and an object made by a trigger hook in one step is
  // started before the next step touches it.
  RunStarts();
  // The small tolerance keeps rounding in the running sum from delaying a step that is due. With a
  // step of 0.02, a frame of 0.05 runs two steps and carries about 0.01 over.
  while (accumulator_ >= fixedDeltaTime_ - 1e-6f) {
    // Reached only when another step is due beyond the cap: after a one-second stall, 13 steps of
    // 0.02 use 0.26 and the remaining 0.74 is discarded.
    if (steps == maxSteps) {
      accumulator_ = 0;
      break;
    }
    accumulator_ -= fixedDeltaTime_;
    FixedStep();
    ++steps;
    RunStarts();
  }

  walking_ = true;
  // The count is taken up front, so behaviours added by an Update wait until the next frame, and
  // indexing stays valid if the vector grows. The started_ test also holds back one that was first
  // enabled during this walk.
  std::size_t n = updates_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = updates_[i];
    if (b && b->started_ && b->isActiveAndEnabled()) b->Update();
  }
  walking_ = false;

  tasks_.Resume(time());
  tweens_.Advance(dt);
  for (auto& [phase, fn] : frameHooks_)
    if (phase != kPhaseBeforePhysicsStep) fn(dt);

  walking_ = true;
  n = lateUpdates_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = lateUpdates_[i];
    if (b && b->started_ && b->isActiveAndEnabled()) b->LateUpdate();
  }
  walking_ = false;

  // Runs after both walks, so an object passed to Destroy during this frame stays in memory
  // through its late updates.
  RemoveDue();
  if (compactUpdates_) {
    compactUpdates_ = false;
    // Closes the gaps in place, keeping the order, and rewrites the stored slots, which Untrack
    // uses as indices: A, null, B becomes A at 0 and B at 1. It must stay outside the walks above,
    // because it moves entries.
    auto compact = [](std::vector<Behaviour*>& list, bool late) {
      std::size_t k = 0;
      for (Behaviour* b : list)
        if (b) {
          (late ? b->lateSlot_ : b->updateSlot_) = static_cast<int>(k);
          list[k++] = b;
        }
      list.resize(k);
    };
    compact(updates_, false);
    compact(lateUpdates_, true);
  }
}

}  // namespace fp
