// Small platform services without a home of their own.
#include "platform/Keyboard.h"
#include "platform/PublisherSdk.h"

namespace fp {

#ifdef NDEBUG
bool DebugKeys::enabled = false;
#else
bool DebugKeys::enabled = true;
#endif

namespace {
bool gSdkReady = false;
}

void PublisherSdk::Initialize() {
  gSdkReady = true;
}
bool PublisherSdk::initialized() {
  return gSdkReady;
}

}  // namespace fp
