// The publisher's SDK, as far as the game uses it: a one-time set-up without arguments.
#pragma once

namespace fp {

class PublisherSdk {
 public:
  // Sets the SDK up once; later calls do nothing. Nothing depends on its result.
  static void Initialize();
  static bool initialized();
};

}  // namespace fp
