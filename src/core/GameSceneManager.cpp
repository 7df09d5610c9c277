/*
 * A scene behaviour whose one operation, registered under its own name, writes a fixed log line.
 */
#include "core/GameSceneManager.h"

#include "platform/Log.h"
#include "platform/Registry.h"

namespace fp {

void GameSceneManager::Deneme() {
  Log::Info("Boyuyoruz");
}

FP_REGISTER_TYPE(GameSceneManager) {
  t.Field("Player", &GameSceneManager::Player);
  t.Op("Deneme", &GameSceneManager::Deneme);
}

}  // namespace fp
