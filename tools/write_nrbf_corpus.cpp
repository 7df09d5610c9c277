// Writes the save-file corpus: the hand-made broken streams (bad-*.bin), valid streams in the
// layouts other writers produce (good-*.bin) and every 23rd truncation of a written save. The
// codec tests read the corpus back and the save fuzzer starts from it.
//
//   cmake --build --preset debug --target write_nrbf_corpus
//   build/debug/write_nrbf_corpus tests/core/nrbf/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/core/nrbf/NrbfCases.h"

int main(int argc, char** argv) {
  using namespace fp::nrbf;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  int written = 0;
  auto put = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(dir / name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", (dir / name).c_str());
      std::exit(1);
    }
    ++written;
  };
  for (const cases::BadCase& c : cases::BadCases()) put("bad-" + c.name + ".bin", c.bytes);
  put("good-sample.bin", WriteSaveDatas(cases::Sample()));
  for (const cases::ForeignCase& c : cases::ForeignCases())
    put(std::string("good-") + c.name + ".bin", c.bytes);
  const auto full = WriteSaveDatas(cases::Sample());
  for (std::size_t n = 0; n < full.size(); n += 23)
    put("bad-truncated-" + std::to_string(n) + ".bin",
        std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
  std::printf("wrote %d files to %s\n", written, dir.c_str());
  return 0;
}
