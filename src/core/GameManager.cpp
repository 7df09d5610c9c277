#include "core/GameManager.h"

#include "platform/Keyboard.h"
#include "platform/Registry.h"
#include "platform/Scene.h"

namespace fp {

void GameManager::OnCreate() {
  Instance = ref<GameManager>();
  scene().SetTargetFrameRate(60);
  if (SaveSystem) SaveSystem->Open();
}

void GameManager::Update() {
  if (!DebugKeys::enabled || !SaveSystem) return;
  if (GetKeyDown(scene(), Key::K)) SaveSystem->ClearData();
  if (GetKeyDown(scene(), Key::M)) SaveSystem->Save();
}

FP_REGISTER_TYPE(GameManager) {
  t.Field("SaveSystem", &GameManager::SaveSystem);
}

}  // namespace fp
