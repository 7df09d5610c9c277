/*
 * Copies the balance and the shop and table prices between memory and one file, by way of an
 * nrbf::SaveDatas that holds IDs and prices as parallel lists. Open picks the direction, so the
 * first launch writes the authored values. Load matches records by ID, so their order in the file
 * does not matter. ShopMoney changes memory only; the new price reaches the disk with the next
 * Save.
 */
#include "core/SaveSystem.h"

#include "core/Nrbf.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Storage.h"

namespace fp {

std::string SaveSystem::FilePath() {
  return FilePathIn(Storage::DataDirectory());
}

std::string SaveSystem::FilePathIn(const std::string& dataDirectory) {
  return dataDirectory + "/data";
}

void SaveSystem::Open() {
  if (Storage::Exists(FilePath()))
    Load();
  else
    Save();
}

void SaveSystem::Save() {
  nrbf::SaveDatas d;
  d.Money = Money;
  // ID and price are pushed together, so entry k of both lists belongs to one shop; Load relies on
  // this pairing.
  for (auto& s : shops) {
    d.shopID.push_back(s.ID);
    d.shopPrice.push_back(s.price);
  }
  for (auto& t : tables) {
    d.tableID.push_back(t.ID);
    d.tablePrice.push_back(t.price);
  }
  std::vector<std::uint8_t> bytes = nrbf::WriteSaveDatas(d);
  std::string error;
  const std::string path = FilePath();
  if (!Storage::WriteFileAtomic(path, bytes, &error)) {
    // The last good save, if there is one, stays on disk; say which rather than claim the save
    // happened.
    Log::Warning("the save file could not be written (" + error + "); " +
                 (Storage::Exists(path)
                      ? std::string("the previous save is kept")
                      : std::string("there is no earlier save, so this progress is not on disk")));
    return;
  }
  Log::Info("--Save Data--");
}

void SaveSystem::Load() {
  std::string path = FilePath();
  if (!Storage::Exists(path)) return;
  std::vector<std::uint8_t> bytes;
  std::string error;
  nrbf::SaveDatas d;
  bool ok = Storage::ReadFile(path, bytes, &error);
  if (ok) {
    nrbf::ReadResult r = nrbf::ReadSaveDatas(bytes, d);
    ok = r.ok;
    error = r.error;
  }
  // Nothing has been copied into the store yet, so a failed read or parse leaves Money and the
  // prices as they were.
  if (!ok) {
    std::string aside = Storage::MoveAside(path);
    Log::Warning(
        "the save file " + path + " cannot be read (" + error + "); " +
        (aside.empty() ? std::string("it could not be moved aside") : "it was kept as " + aside) +
        " and the game starts from the authored values");
    return;
  }
  Money = d.Money;
  // The shorter list bounds the loop: with IDs {1, 2} and prices {50}, only shop 1 is set, to 50.
  // Shops whose ID is not in the file keep their price.
  for (std::size_t k = 0; k < d.shopID.size() && k < d.shopPrice.size(); ++k)
    for (auto& s : shops)
      if (s.ID == d.shopID[k]) {
        s.price = d.shopPrice[k];
        break;
      }
  for (std::size_t k = 0; k < d.tableID.size() && k < d.tablePrice.size(); ++k)
    for (auto& t : tables)
      if (t.ID == d.tableID[k]) {
        t.price = d.tablePrice[k];
        break;
      }
  Log::Info("--Load Data--");
}

void SaveSystem::ClearData() {
  Money = 0;
  for (auto& s : shops) s.price = s.defaultPrice;
  for (auto& t : tables) t.price = t.defaultPrice;
  // Without this write the next Load would bring the old prices back.
  Save();
}

void SaveSystem::ShopMoney(int _id, int _money) {
  for (auto& s : shops)
    if (s.ID == _id) s.price = _money;
}

// One template serves both record types because their members share names; renaming a member in
// just one struct breaks the build.
template <typename R>
static void DescribeRecord(FieldBuilder<R>& r) {
  r.Field("Name", &R::Name);
  r.Field("ID", &R::ID);
  r.Field("defaultPrice", &R::defaultPrice);
  r.Field("price", &R::price);
  r.Field("isBuy", &R::isBuy);
}

FP_REGISTER_TYPE(SaveSystem) {
  t.Field("Money", &SaveSystem::Money);
  t.Records("shops", &SaveSystem::shops, [](FieldBuilder<ShopDatas>& r) { DescribeRecord(r); });
  t.Records("tables", &SaveSystem::tables, [](FieldBuilder<TableDatas>& r) { DescribeRecord(r); });
  t.Op("Open", &SaveSystem::Open);
  t.Op("Save", &SaveSystem::Save);
  t.Op("Load", &SaveSystem::Load);
  t.Op("ClearData", &SaveSystem::ClearData);
}

}  // namespace fp
