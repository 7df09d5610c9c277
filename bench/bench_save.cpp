// The save store on disk: a store of 50 shop and 50 table records, saved (encode, write to a
// temporary file, flush to disk, rename) and loaded (read, decode, apply).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/SaveSystem.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Storage.h"

namespace fp {
namespace {

struct Store {
  Scene scene;
  SaveSystem* save;
  Store() {
    Log::SetStderr(false);
    auto dir = std::filesystem::temp_directory_path() / "fp-bench-save";
    std::filesystem::remove_all(dir);
    Storage::SetDataDirectory(dir.string());
    save = scene.CreateAsset("SaveSystem").AddComponent<SaveSystem>();
    save->Money = 12345;
    for (int i = 0; i < 50; ++i) {
      save->shops.push_back({"shop", 1000 + i, 100 + i, 50 + i, false});
      save->tables.push_back({"table", 2000 + i, 10 + i, i, false});
    }
  }
};

void BM_Save100Records(benchmark::State& state) {
  Store s;
  for (auto _ : state) s.save->Save();
}
BENCHMARK(BM_Save100Records)->Unit(benchmark::kMicrosecond);

void BM_Load100Records(benchmark::State& state) {
  Store s;
  s.save->Save();
  for (auto _ : state) s.save->Load();
}
BENCHMARK(BM_Load100Records)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fp

BENCHMARK_MAIN();
