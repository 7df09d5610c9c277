// The coffee business at work, for the benchmarks that time it: the resort opened in a fresh data
// directory, the shop standing, three customers sent to the tables, the player at the machine.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/Session.h"
#include "customers/SpawnManager.h"
#include "platform/Scene.h"
#include "player/PlayerMovement.h"

namespace fp {

inline void OpenCoffeeLoop(Session& s, const std::string& dirName, benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / dirName;
  std::filesystem::remove_all(dir);
  SessionOptions o;
  o.dataDir = dir.string();
  o.logToFile = false;
  std::string err;
  if (!s.Open(o, &err)) state.SkipWithError(err.c_str());
  s.Step(1.0f / 60);
  s.scene().Find("/CoffeeShop")->SetActive(true);
  SpawnManager::Instance->coffeController = true;
  for (int t = 0; t < 3; ++t) SpawnManager::Instance->NpcSpawnCoffe(t);
  PlayerMovement::Instance->transform().SetPosition({35, 2.75f, -1.5f});
}

}  // namespace fp
