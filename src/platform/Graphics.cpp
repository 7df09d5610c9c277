/*
 * Keeps the screen size and scale, and tracks per scene which cameras exist and which components
 * are to be drawn. Components enrol themselves: attaching gives a render component its id, and
 * each later change of enabled or active state goes through Relist, which adds it to or removes it
 * from the sorted list of its kind. Cameras sit in a plain list from attach to destruction, and
 * the main one is searched for on request. The rest is the behaviour of shapes, particles and
 * buttons, and the registration of their fields by name. Screen values are shared by the whole
 * process, the lists belong to one scene.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>

#include "platform/Animator.h"
#include "platform/Log.h"
#include "platform/Models.h"
#include "platform/Registry.h"
#include "platform/Scene.h"
#include "platform/SceneCheck.h"
#include "platform/Ui.h"

namespace fp {

namespace {
int gScreenW = 1280, gScreenH = 720;
float gDensity = 1;
}  // namespace

int Screen::width() {
  return gScreenW;
}
int Screen::height() {
  return gScreenH;
}
void Screen::SetSize(int w, int h) {
  // A size with either side at zero or below is dropped whole, so the last good pair stays and
  // uiScale() never mixes old and new sides.
  if (w > 0 && h > 0) {
    gScreenW = w;
    gScreenH = h;
  }
}
float UiLayoutScale(int w, int h, float density) {
  constexpr float kAuthoredShortSide = 720, kReadable = 0.6f;
  const float shortSide = static_cast<float>(std::max(1, std::min(w, h)));
  const float d = std::isfinite(density) && density > 0 ? density : 1.0f;
  return std::max(shortSide / kAuthoredShortSide, kReadable * d);
}

float Screen::pixelDensity() {
  return gDensity;
}
void Screen::SetPixelDensity(float d) {
  if (std::isfinite(d) && d > 0) gDensity = d;
}
float Screen::uiScale() {
  return UiLayoutScale(gScreenW, gScreenH, gDensity);
}

namespace {
// Holds plain pointers and owns nothing: a camera adds itself on attach and must take itself out
// before it dies.
class CameraList : public SceneSystem {
 public:
  explicit CameraList(Scene&) {}
  std::vector<Camera*> cameras;
};
}  // namespace

void Camera::OnAttach() {
  attached_ = true;
  scene().System<CameraList>().cameras.push_back(this);
}

Camera::~Camera() {
  // A camera that was never attached is on no list, and a copy starts that way because the copy
  // constructor leaves attached_ at false.
  if (!attached_) return;
  auto& list = scene().System<CameraList>().cameras;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<Camera*>& Camera::all(Scene& scene) {
  return scene.System<CameraList>().cameras;
}

// With several matching cameras the one attached first wins.
Camera* Camera::main(Scene& scene) {
  for (Camera* c : all(scene))
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

// Moves the point into camera space with position and rotation only, then projects it. With a 60
// degree vertical field of view f is about 1.732, so on 1280 x 720 a point at local (1, 1, 10)
// lands near x = 702, y = 298. On false, x and y are left as they were.
bool Camera::WorldToScreen(Vec3 world, float w, float h, float& x, float& y) const {
  const Transform& t = transform();
  Vec3 local = t.rotation().Conjugate().Rotate(world - t.position());
  // The small margin also keeps the divisions by local.z below away from zero.
  if (local.z <= 1e-4f) return false;
  float f = 1.0f / std::tan(fieldOfView * kDeg2Rad * 0.5f);
  float aspect = h > 0 ? w / h : 1.0f;
  float nx = local.x / local.z * f / aspect;
  float ny = local.y / local.z * f;
  x = (nx * 0.5f + 0.5f) * w;
  // Screen y grows downwards while camera y grows upwards, hence the minus sign here and not for
  // x.
  y = (0.5f - ny * 0.5f) * h;
  return true;
}

// ---- render list ----

void RenderList::Add(RenderComponent& c) {
  auto& list = lists_[static_cast<std::size_t>(c.renderKind())];
  // The binary search relies on the list being sorted by id, so a component that is hidden and
  // shown again returns to its old place instead of the end.
  auto at = std::lower_bound(
      list.begin(), list.end(), c.renderId(),
      [](const RenderComponent* a, std::uint64_t id) { return a->renderId() < id; });
  list.insert(at, &c);
}

void RenderList::Remove(RenderComponent& c) {
  auto& list = lists_[static_cast<std::size_t>(c.renderKind())];
  auto at = std::lower_bound(
      list.begin(), list.end(), c.renderId(),
      [](const RenderComponent* a, std::uint64_t id) { return a->renderId() < id; });
  // The search yields the first id not below the one sought, so the pointer is compared before
  // erasing; an unlisted component changes nothing.
  if (at != list.end() && *at == &c) list.erase(at);
}

void RenderComponent::OnAttach() {
  RenderList& list = scene().System<RenderList>();
  // The object's serial fills the high 32 bits and the scene's counter the low ones: serial 2 with
  // counter 5 gives 2 * 2^32 + 5. The counter is raised before use, so the first id already
  // differs from 0, which Relist reads as not attached.
  id_ = (static_cast<std::uint64_t>(gameObject().serial()) << 32) | ++list.nextSeq_;
  Relist();
}

void RenderComponent::OnEnabledChanged() {
  Relist();
}

void RenderComponent::OnActiveChanged() {
  Relist();
}

// Compares the wanted state with listed_ and acts only on a difference, so repeated calls are
// harmless and a component is never listed twice.
void RenderComponent::Relist() {
  if (id_ == 0) return;  // not on a live object
  bool want = WantsListing() && !gameObject().destroyed();
  if (want == listed_) return;
  listed_ = want;
  RenderList& list = scene().System<RenderList>();
  if (want)
    list.Add(*this);
  else
    list.Remove(*this);
}

RenderComponent::~RenderComponent() {
  // Goes by listed_ rather than Relist, since the derived part is already gone here and its
  // WantsListing can no longer be reached.
  if (listed_) scene().System<RenderList>().Remove(*this);
}

void Canvas::OnAttach() {
  // The parts are looked up before the base class can put the canvas on the render list.
  FindParts();
  RenderComponent::OnAttach();
}

void Canvas::FindParts() {
  image_ = gameObject().GetComponent<UiImage>();
  button_ = gameObject().GetComponent<UiButton>();
  text_ = gameObject().GetComponent<UiText>();
}

// A part may be attached after its canvas, whose own lookup then missed it, so each part makes the
// canvases on its object look again.
void CanvasPart::OnAttach() {
  for (auto& c : gameObject().components())
    if (auto* canvas = dynamic_cast<Canvas*>(c.get())) canvas->FindParts();
}

Color MeshRenderer::GetColor(std::string_view p) const {
  if (p == "_SpecColor") return specColor;
  if (p == "_EmissionColor") return emissionColor;
  return color;
}

void MeshRenderer::SetColor(std::string_view p, Color c) {
  if (p == "_SpecColor")
    specColor = c;
  else if (p == "_EmissionColor")
    emissionColor = c;
  else
    color = c;
}

Color ModelRenderer::GetColor(std::string_view p) const {
  if (p == "_EmissionColor") return emissionColor;
  return color;
}

void ModelRenderer::SetColor(std::string_view p, Color c) {
  if (p == "_EmissionColor")
    emissionColor = c;
  else if (p == "_BaseColor")
    color = c;
}

void SetShapesEnabled(GameObject& object, bool enabled) {
  for (auto& c : object.components())
    if (dynamic_cast<MeshRenderer*>(c.get()) || dynamic_cast<ModelRenderer*>(c.get()))
      c->SetEnabled(enabled);
}

Animator* ModelRenderer::animator() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* a = t->gameObject().GetComponent<Animator>()) return a;
  return nullptr;
}

bool MeshRenderer::SwapMaterial(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= materials.size()) return false;
  color = materials[static_cast<std::size_t>(index)];
  return true;
}

void ParticleSystem::OnActiveChanged() {
  RenderComponent::OnActiveChanged();
  // awake_ is set once and never cleared, so playOnAwake acts only on the first activation;
  // switching the object off and on later does not restart the effect.
  if (awake_ || !gameObject().activeInHierarchy()) return;
  awake_ = true;
  if (playOnAwake) Play();
}

bool ParticleSystem::WantsListing() const {
  return gameObject().activeInHierarchy();
}

void ParticleSystem::Play() {
  playing_ = true;
  // Counts every call, even while already playing, so a restart shows in plays() although
  // isPlaying() does not change.
  ++plays_;
}
void ParticleSystem::Stop() {
  playing_ = false;
}

void UiImage::SetFillAmount(float v) {
  // NaN would pass through clamp unchanged, so it becomes 0, as do both infinities; 1.5 becomes 1.
  fill_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

bool UiButton::Press() {
  if (!interactable || !isActiveAndEnabled() || !target || op.empty()) return false;
  // The first component whose type has a callable operation of that name gets the press. Returning
  // straight after the call means the loop does not walk the component list again once the
  // operation has run.
  for (auto& c : target->components()) {
    const OpDesc* d = c->type().FindOp(op);
    if (d && d->call) {
      d->call(*c);
      return true;
    }
  }
  Log::Warning("button " + gameObject().path() + ": " + target->path() + " has no operation '" +
               op + "'");
  return false;
}

FP_REGISTER_TYPE(Camera) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClip", &Camera::nearClip);
  t.Field("farClip", &Camera::farClip);
}

FP_REGISTER_TYPE(MeshRenderer) {
  t.Field("mesh", &MeshRenderer::mesh);
  t.Field("color", &MeshRenderer::color);
  t.Field("specColor", &MeshRenderer::specColor);
  t.Field("emissionColor", &MeshRenderer::emissionColor);
  t.Field("castShadow", &MeshRenderer::castShadow);
  t.Field("pattern", &MeshRenderer::pattern);
  t.Field("blendShapes", &MeshRenderer::blendShapes);
  t.Field("materials", &MeshRenderer::materials);
}

FP_REGISTER_TYPE(ModelRenderer) {
  t.Field("model", &ModelRenderer::model);
  t.Field("farModel", &ModelRenderer::farModel);
  t.Field("farDistance", &ModelRenderer::farDistance);
  t.Field("distantModel", &ModelRenderer::distantModel);
  t.Field("distantDistance", &ModelRenderer::distantDistance);
  t.Field("impostorDistance", &ModelRenderer::impostorDistance);
  t.Field("shadowModel", &ModelRenderer::shadowModel);
  t.Field("distantShadowModel", &ModelRenderer::distantShadowModel);
  t.Field("castShadow", &ModelRenderer::castShadow);
  t.Field("receiveShadow", &ModelRenderer::receiveShadow);
  t.Field("color", &ModelRenderer::color);
  t.Field("emissionColor", &ModelRenderer::emissionColor);
  t.Field("blendShapes", &ModelRenderer::blendShapes);
  t.Check([](const ModelRenderer& self, const SceneCheckContext& ctx, Warnings& out) {
    if (self.model.empty()) {
      out.push_back(ctx.path() + ": ModelRenderer.model is not set");
      // One warning is enough for a missing main model; the twins are then not checked.
      return;
    }
    std::string error;
    if (!Models::Info(self.model, &error))
      out.push_back(ctx.path() + ": ModelRenderer.model '" + self.model +
                    "' cannot be read: " + error);
    // These models are optional, so an empty name passes, and each unreadable one gets its own
    // warning under its field name.
    for (auto [field, name] :
         {std::pair<const char*, const std::string*>{"farModel", &self.farModel},
          {"distantModel", &self.distantModel},
          {"shadowModel", &self.shadowModel},
          {"distantShadowModel", &self.distantShadowModel}})
      if (!name->empty() && !Models::Info(*name, &error))
        out.push_back(ctx.path() + ": ModelRenderer." + field + " '" + *name +
                      "' cannot be read: " + error);
  });
}

FP_REGISTER_TYPE(Light) {
  t.Field("color", &Light::color);
  t.Field("ambient", &Light::ambient);
  t.Field("intensity", &Light::intensity);
  t.Field("groundColor", &Light::groundColor);
  t.Field("contactShade", &Light::contactShade);
  t.Field("shadowDistance", &Light::shadowDistance);
  t.Field("sky", &Light::sky);
  t.Field("skyColor", &Light::skyColor);
  t.Field("horizonColor", &Light::horizonColor);
  t.Field("fogStart", &Light::fogStart);
  t.Field("fogEnd", &Light::fogEnd);
}

// Only the settings are registered; the running state changes through Play and Stop.
FP_REGISTER_TYPE(ParticleSystem) {
  t.Field("kind", &ParticleSystem::kind);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("rate", &ParticleSystem::rate);
  t.Field("color", &ParticleSystem::color);
  t.Field("area", &ParticleSystem::area);
}

FP_REGISTER_TYPE(Canvas) {
  t.Field("worldSpace", &Canvas::worldSpace);
  t.Field("anchor", &Canvas::anchor);
  t.Field("offset", &Canvas::offset);
  t.Field("size", &Canvas::size);
  t.Field("clearLeft", &Canvas::clearLeft);
}

FP_REGISTER_TYPE(UiText) {
  t.Field("text", &UiText::text);
  t.Field("fontSize", &UiText::fontSize);
  t.Field("color", &UiText::color);
}

FP_REGISTER_TYPE(UiImage) {
  t.Field("color", &UiImage::color);
  t.Field("fillMethod", &UiImage::fillMethod);
}

// target and op together name what Press calls.
FP_REGISTER_TYPE(UiButton) {
  t.Field("interactable", &UiButton::interactable);
  t.Field("target", &UiButton::target);
  t.Field("op", &UiButton::op);
}

}  // namespace fp
