/*
 * Implements the transform tree, the enable and active switches, and component lookup and creation
 * for scene objects. A transform setter writes local values and calls Touch, which marks the world
 * poses below it stale; the next read through World() recomputes them, pulling the parent's pose
 * first. Changes of parent, activity, enable state and component list update the object first and
 * notify the Scene last, so its handlers see the new state.
 */
#include "platform/Object.h"

#include <algorithm>
#include <atomic>

#include "platform/Behaviour.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

// ---- Transform ----

void Transform::Touch() {
  ++version_;
  Invalidate();
}

void Transform::Invalidate() {
  // Several setters in a row walk the subtree only once; the next World() read clears the flag and
  // arms the walk again.
  if (worldStale_) return;
  worldStale_ = true;
  for (Transform* c : children_) c->Invalidate();
}

void Transform::Recompute() const {
  // The same arithmetic as walking the parents each time, so the cached pose is bit for bit the
  // one worked out afresh.
  static std::atomic<std::uint64_t> stamps{0};
  if (parent_) {
    // Asking the parent for its pose refreshes stale ancestors first, which keeps the rule
    // Invalidate relies on. With an unrotated parent at x = 10 and scale 2, a local x of 1 gives
    // 10 + 2 * 1 = 12.
    const WorldPose& p = parent_->World();
    world_.position = p.position + p.rotation.Rotate(Scale(p.scale, localPosition_));
    world_.rotation = (p.rotation * localRotation_).Normalized();
    world_.scale = Scale(p.scale, localScale_);
  } else {
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.scale = localScale_;
  }
  // The counter is shared by all transforms, so two recomputations never share a stamp. The first
  // stamp is 1, leaving 0 for a pose not yet worked out.
  world_.stamp = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
  worldStale_ = false;
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : owner_->scene().RootList();
  auto it = std::find(list.begin(), list.end(), this);
  // A template detached by SetParent is not put among the roots, so it gets -1 here.
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Leading, doubled and trailing slashes and "." are skipped, so an empty path returns this
    // transform itself.
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    // The first child with the name wins and there is no backtracking: for "A/B" with two children
    // named A, only the first is searched for B.
    for (Transform* c : cur->children_)
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // The world pose must be read before parent_ changes, because these getters work through the
  // current parent.
  Vec3 p = position();
  Quat r = rotation();
  Vec3 s = lossyScale();
  Transform* old = parent_;
  auto& scene = owner_->scene();
  auto& from = old ? old->children_ : scene.RootList();
  // A template without a parent is in no list, so there is nothing to take it out of.
  if (!owner_->isTemplate() || old) {
    auto it = std::find(from.begin(), from.end(), this);
    if (it != from.end()) from.erase(it);
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else if (!owner_->isTemplate() && !owner_->isAsset()) {
    scene.RootList().push_back(this);
  }
  // SetPosition and SetRotation convert through parent_, so they must run after it is replaced.
  // Scale is divided per axis: a world scale of 6 under a parent of 2 becomes a local 3, and a
  // zero parent axis keeps the world value undivided.
  if (worldPositionStays) {
    SetPosition(p);
    SetRotation(r);
    Vec3 ps = parent ? parent->lossyScale() : Vec3::One();
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(s.x, ps.x), div(s.y, ps.y), div(s.z, ps.z)};
  }
  // Needed even when the local values were kept, since the same local pose under another parent is
  // a different world pose.
  Touch();
  scene.OnParentChanged(*this, old);
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

void Transform::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}
void Transform::SetRotation(Quat q) {
  // For a unit quaternion the conjugate is the inverse, so this removes the parent's rotation from
  // the left of q.
  localRotation_ = parent_ ? (parent_->rotation().Conjugate() * q).Normalized() : q.Normalized();
  Touch();
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  const WorldPose& w = World();
  return w.position + w.rotation.Rotate(Scale(w.scale, local));
}

// Undoes TransformPoint in reverse order: translation, rotation, then scale. An axis scaled to 0
// has no inverse and yields 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const WorldPose& w = World();
  Vec3 d = w.rotation.Conjugate().Rotate(world - w.position);
  Vec3 s = w.scale;
  auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {div(d.x, s.x), div(d.y, s.y), div(d.z, s.z)};
}

void Transform::Rotate(Vec3 e) {
  SetLocalRotation(localRotation_ * Quat::Euler(e));
}

void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation stays as it is.
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, up));
}

Mat4 Transform::localToWorld() const {
  return Mat4::TRS(position(), rotation(), lossyScale());
}

// ---- Component ----

Transform& Component::transform() const {
  return owner_->transform();
}
Scene& Component::scene() const {
  return owner_->scene();
}
const std::shared_ptr<ObjectToken>& Component::token() const {
  return owner_->token();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  OnEnabledChanged();
  // A component that has not been added to an object has no owner; only its own hook runs then.
  if (owner_) owner_->scene().OnEnabledChanged(*this);
}

// ---- GameObject ----

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene),
      name_(std::move(name)),
      transform_(*this),
      token_(std::make_shared<ObjectToken>(ObjectToken{this})) {}

GameObject::~GameObject() {
  // Handles share the token and may outlive the object; clearing it makes their get() return null.
  token_->object = nullptr;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  scene_->OnActiveChanged(*this);
}

std::string GameObject::path() const {
  std::string p;
  for (const Transform* t = &transform_; t; t = t->parent()) p = "/" + t->gameObject().name() + p;
  return p;
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (auto& c : components_)
    if (type.matches(*c)) return c.get();
  return nullptr;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
  if (!type.create) return nullptr;
  auto c = type.create();
  // The owner and type must be set before the scene is notified, because transform(), scene() and
  // type() dereference them. The raw pointer stays good when components_ grows, since only the
  // unique_ptr moves.
  c->owner_ = this;
  c->type_ = &type;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  scene_->OnComponentAdded(*raw);
  return raw;
}

}  // namespace fp
