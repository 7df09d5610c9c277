// Saving and loading the game's store: 50 shop items and 50 tables.
#include "core/Nrbf.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// The vectors run in parallel: index k pairs an ID with its price. Shop prices rise from 100 to
// 345 and table prices fall from 2500 to 2010.
fp::nrbf::SaveDatas Store() {
  fp::nrbf::SaveDatas s;
  s.Money = 123456;
  for (int k = 0; k < 50; ++k) {
    s.shopID.push_back(k);
    s.shopPrice.push_back(100 + 5 * k);
    s.tableID.push_back(1000 + k);
    s.tablePrice.push_back(2500 - 10 * k);
  }
  return s;
}

// Each pass gets a new vector, so allocating and freeing it is part of the time.
void BM_WriteSaveDatas(benchmark::State& state) {
  const fp::nrbf::SaveDatas s = Store();
  for (auto _ : state) {
    std::vector<std::uint8_t> bytes = fp::nrbf::WriteSaveDatas(s);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_WriteSaveDatas);

void BM_WriteSaveDatasReusedBuffer(benchmark::State& state) {
  const fp::nrbf::SaveDatas s = Store();
  std::vector<std::uint8_t> buf;
  for (auto _ : state) {
    // Emptying the vector keeps its capacity, so passes after the first can reuse the memory it
    // has already grown to.
    buf.clear();
    fp::nrbf::WriteSaveDatas(s, buf);
    benchmark::DoNotOptimize(buf.data());
  }
}
BENCHMARK(BM_WriteSaveDatasReusedBuffer);

void BM_ReadSaveDatas(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = fp::nrbf::WriteSaveDatas(Store());
  // Kept across passes, so each read after the first goes into a store that is already filled.
  fp::nrbf::SaveDatas out;
  for (auto _ : state) {
    const fp::nrbf::ReadResult r = fp::nrbf::ReadSaveDatas(bytes, out);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(out.shopID.data());
  }
}
BENCHMARK(BM_ReadSaveDatas);

void BM_WriteThenReadSaveDatas(benchmark::State& state) {
  const fp::nrbf::SaveDatas s = Store();
  fp::nrbf::SaveDatas out;
  for (auto _ : state) {
    // The bytes are made anew in each pass while the store read into is reused.
    const std::vector<std::uint8_t> bytes = fp::nrbf::WriteSaveDatas(s);
    const fp::nrbf::ReadResult r = fp::nrbf::ReadSaveDatas(bytes, out);
    if (!r.ok) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(out.tablePrice.data());
  }
}
BENCHMARK(BM_WriteThenReadSaveDatas);

}  // namespace

BENCHMARK_MAIN();
