/*
 * Keeps two door animators and one blocking collider in step: start closes the doorway, the player
 * entering opens it and the player leaving closes it again.
 */
#include "player/DoorOpenClose.h"

#include "core/PlayerLink.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/Registry.h"

namespace fp {

namespace {
void SetBoth(const Ref<Animator>& a, const Ref<Animator>& b, const char* name, bool value) {
  if (a) a->SetBool(name, value);
  if (b) b->SetBool(name, value);
}
}  // namespace

void DoorOpenClose::OnStart() {
  Close();
}

// The member named Collider hides the class of that name here, so the parameter type is qualified.
void DoorOpenClose::OnTriggerEnter(::fp::Collider& other) {
  if (IsPlayer(other)) Open();
}

void DoorOpenClose::OnTriggerExit(::fp::Collider& other) {
  if (IsPlayer(other)) Close();
}

void DoorOpenClose::Open() {
  // The old flag is cleared first, so an animator is not asked to open and close together.
  SetBoth(Door1, Door2, "Close", false);
  SetBoth(Door1, Door2, "Open", true);
  if (Collider) Collider->SetEnabled(false);
}

void DoorOpenClose::Close() {
  SetBoth(Door1, Door2, "Open", false);
  SetBoth(Door1, Door2, "Close", true);
  if (Collider) Collider->SetEnabled(true);
}

FP_REGISTER_TYPE(DoorOpenClose) {
  t.Field("Door1", &DoorOpenClose::Door1);
  t.Field("Door2", &DoorOpenClose::Door2);
  t.Field("Collider", &DoorOpenClose::Collider);
}

}  // namespace fp
