// Save loading must survive any file on disk: read arbitrary bytes, and whatever reads as a save
// must write out and read back unchanged.
#include "core/Nrbf.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fp::nrbf::SaveDatas save;
  if (!fp::nrbf::ReadSaveDatas(std::span<const std::uint8_t>(data, size), save).ok) return 0;
  const std::vector<std::uint8_t> bytes = fp::nrbf::WriteSaveDatas(save);
  fp::nrbf::SaveDatas again;
  if (!fp::nrbf::ReadSaveDatas(bytes, again).ok || !(again == save)) std::abort();
  // Our own output is canonical: writing what we read gives the same bytes.
  if (fp::nrbf::WriteSaveDatas(again) != bytes) std::abort();
  return 0;
}
