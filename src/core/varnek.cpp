/*
 * Starts the publisher SDK as soon as the component is created.
 */
#include "core/varnek.h"

#include "platform/PublisherSdk.h"
#include "platform/Registry.h"

namespace fp {

void varnek::OnCreate() {
  PublisherSdk::Initialize();
}

FP_REGISTER_TYPE(varnek) {}

}  // namespace fp
