/*
 * Moves the wallet balance and the remaining prices between memory and one file on disk. Save
 * flattens the records into parallel ID and price lists, Encode turns them into bytes with a
 * digest, and Load goes back through Decode and Apply. The bytes of the last good file stay in
 * lastGood_, which is how a load or save supplies the backup for the next Save. Open picks between
 * Load and Save, and opened_ records that the store and the file have met.
 */
#include "core/SaveSystem.h"

#include <algorithm>
#include <iterator>

#include "core/Nrbf.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/Storage.h"

namespace fp {

namespace {

constexpr std::uint8_t kDigestMagic[4] = {'F', 'P', 'C', 'K'};
// 12 bytes: the 4 marker bytes and the 8 of the digest.
constexpr std::size_t kTrailerSize = sizeof kDigestMagic + 8;

// The XOR comes before the multiplication, and the product is meant to wrap modulo 2^64. Changing
// either would reject the digest of existing saves.
std::uint64_t Fnv1a64(std::span<const std::uint8_t> bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// Shared by every store in the process and never reset; a later successful Save does not lower it.
int gFailedWrites = 0;

}  // namespace

std::string SaveSystem::FilePath() {
  return FilePathIn(Storage::DataDirectory());
}

std::string SaveSystem::FilePathIn(const std::string& dataDirectory) {
  return dataDirectory + "/data";
}

std::string SaveSystem::BackupPathIn(const std::string& dataDirectory) {
  return dataDirectory + "/data.backup";
}

// The digest is taken before the marker is appended, so it covers the stream alone, the same range
// Decode hashes again.
std::vector<std::uint8_t> SaveSystem::Encode(const nrbf::SaveDatas& save) {
  std::vector<std::uint8_t> bytes = nrbf::WriteSaveDatas(save);
  const std::uint64_t digest = Fnv1a64(bytes);
  bytes.insert(bytes.end(), std::begin(kDigestMagic), std::end(kDigestMagic));
  // Lowest byte first, whatever the machine's byte order: 0x0102030405060708 is stored as 08 07 06
  // 05 04 03 02 01.
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(digest >> (8 * i)));
  return bytes;
}

bool SaveSystem::Decode(std::span<const std::uint8_t> bytes, nrbf::SaveDatas& out,
                        std::string* error) {
  std::span<const std::uint8_t> stream = bytes;
  // The marker is looked for 12 bytes before the end: in a 100-byte file it starts at offset 88,
  // the digest at 92, and the stream is the first 88 bytes. Without a marker the whole input goes
  // to the stream reader.
  if (bytes.size() > kTrailerSize &&
      std::equal(std::begin(kDigestMagic), std::end(kDigestMagic),
                 bytes.end() - static_cast<std::ptrdiff_t>(kTrailerSize))) {
    stream = bytes.first(bytes.size() - kTrailerSize);
    std::uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
      stored |= static_cast<std::uint64_t>(bytes[bytes.size() - 8 + static_cast<std::size_t>(i)])
                << (8 * i);
    if (stored != Fnv1a64(stream)) {
      if (error) *error = "its digest does not match its content: the file is damaged";
      return false;
    }
  }
  nrbf::ReadResult r = nrbf::ReadSaveDatas(stream, out);
  if (!r.ok && error) *error = r.error;
  return r.ok;
}

bool SaveSystem::ReadFile(const std::string& path, nrbf::SaveDatas& out, std::string* error) {
  std::vector<std::uint8_t> bytes;
  // Decoding runs only after a successful read, so the error text comes from the step that failed.
  return Storage::ReadFile(path, bytes, error) && Decode(bytes, out, error);
}

int SaveSystem::FailedWrites() {
  return gFailedWrites;
}

void SaveSystem::Open() {
  if (Storage::Exists(FilePath()))
    Load();
  else
    Save();
  // Load sets this itself; the Save branch relies on this line. It is set even when that first
  // write failed.
  opened_ = true;
}

// Entry k of an ID list belongs to entry k of its price list, so both must be pushed together.
void SaveSystem::Save() {
  nrbf::SaveDatas d;
  d.Money = Money;
  for (auto& s : shops) {
    d.shopID.push_back(s.ID);
    d.shopPrice.push_back(s.price);
  }
  for (auto& t : tables) {
    d.tableID.push_back(t.ID);
    d.tablePrice.push_back(t.price);
  }
  std::vector<std::uint8_t> bytes = Encode(d);
  std::string error;
  const std::string path = FilePath();
  // The file about to be replaced was a good save: it becomes the backup first, so that a main
  // file damaged later still leaves one good save on disk.
  bool ok = true;
  // The backup comes from memory, not from the file on disk. Saving unchanged bytes skips it, or
  // the backup would become a copy of the current save: after loading A, saving B twice leaves A
  // in the backup and B in the main file.
  if (!lastGood_.empty() && lastGood_ != bytes && Storage::Exists(path))
    ok = Storage::WriteFileAtomic(BackupPathIn(Storage::DataDirectory()), lastGood_, &error);
  // If the backup could not be written, the main file is left untouched.
  if (ok) ok = Storage::WriteFileAtomic(path, bytes, &error);
  lastSaveFailed_ = !ok;
  if (!ok) {
    ++gFailedWrites;
    // The last good save, if there is one, stays on disk; say which rather than claim the save
    // happened.
    Log::Warning("the save file could not be written (" + error + "); " +
                 (Storage::Exists(path)
                      ? std::string("the previous save is kept")
                      : std::string("there is no earlier save, so this progress is not on disk")));
    return;
  }
  // Updated only after the main write succeeded, so a failed save never becomes the next backup.
  lastGood_ = std::move(bytes);
  Log::Info("--Save Data--");
}

// The flag is set first because it must hold on every way out, including a missing or unreadable
// file.
void SaveSystem::Load() {
  opened_ = true;
  const std::string path = FilePath();
  const std::string backup = BackupPathIn(Storage::DataDirectory());
  std::vector<std::uint8_t> bytes;
  std::string error;
  nrbf::SaveDatas d;
  // Without a main file the game starts afresh, backup or not (a player who removed the save).
  if (!Storage::Exists(path)) return;
  if (Storage::ReadFile(path, bytes, &error) && Decode(bytes, d, &error)) {
    // The raw bytes are kept, digest included, so that Save can compare them directly with its own
    // encoded output.
    lastGood_ = std::move(bytes);
    Apply(d, path);
    Log::Info("--Load Data--");
    return;
  }
  // The result is the new name, or empty when the move failed.
  std::string aside = Storage::MoveAside(path);
  std::string what =
      "the save file " + path + " cannot be read (" + error + "); " +
      (aside.empty() ? std::string("it could not be moved aside") : "it was kept as " + aside);
  std::string backupError;
  bytes.clear();
  // A backup that does not exist leaves backupError empty, and the last warning then says nothing
  // about it.
  if (Storage::Exists(backup) && Storage::ReadFile(backup, bytes, &backupError) &&
      Decode(bytes, d, &backupError)) {
    Log::Warning(what + " and the backup " + backup + ", the save before it, was loaded");
    // The next Save keeps this backup's content: with the main file moved aside it skips the
    // backup step, and otherwise it writes these same bytes there again.
    lastGood_ = std::move(bytes);
    Apply(d, backup);
    Log::Info("--Load Data--");
    return;
  }
  Log::Warning(what +
               (backupError.empty() ? std::string()
                                    : "; the backup cannot be read either (" + backupError + ")") +
               " and the game starts from the authored values");
}

namespace {

// A restored price no game writes, read as the nearest one it could have written.
template <typename R>
void TakePrice(R& record, std::int32_t saved, const char* kind, const std::string& from) {
  const std::string name = std::string(kind) + " " + std::to_string(record.ID) +
                           (record.Name.empty() ? std::string() : " (" + record.Name + ")");
  // With an authored price of 100, a saved -5 becomes 0, 250 becomes 100 and 40 is kept. The upper
  // limit is not applied when the authored price is itself negative.
  if (saved < 0) {
    Log::Warning("the save file " + from + " holds the price " + std::to_string(saved) + " for " +
                 name + ", below 0; it is read as bought (0)");
    saved = 0;
  } else if (saved > record.defaultPrice && record.defaultPrice >= 0) {
    Log::Warning("the save file " + from + " holds the price " + std::to_string(saved) + " for " +
                 name + ", above its price of " + std::to_string(record.defaultPrice) +
                 "; it is read as " + std::to_string(record.defaultPrice));
    saved = record.defaultPrice;
  }
  record.price = saved;
}

// Pairs the lists by position and stops at the shorter one. Each entry goes to the first record
// with its ID; if the file names an ID twice, the later price wins. Records the file does not name
// keep their price.
template <typename R>
void TakePrices(std::vector<R>& records, const std::vector<std::int32_t>& ids,
                const std::vector<std::int32_t>& prices, const char* kind,
                const std::string& from) {
  for (std::size_t k = 0; k < ids.size() && k < prices.size(); ++k) {
    bool known = false;
    for (auto& r : records)
      if (r.ID == ids[k]) {
        TakePrice(r, prices[k], kind, from);
        known = true;
        break;
      }
    if (!known)
      Log::Warning("the save file " + from + " holds a price for " + kind + " " +
                   std::to_string(ids[k]) + ", which this resort does not have; it is ignored");
  }
}

}  // namespace

// Only Money and the prices come from the file; Name, defaultPrice and isBuy are left as they are.
void SaveSystem::Apply(const nrbf::SaveDatas& d, const std::string& from) {
  Money = d.Money;
  TakePrices(shops, d.shopID, d.shopPrice, "shop", from);
  TakePrices(tables, d.tableID, d.tablePrice, "table", from);
}

// Save runs last, so it writes the reset values, and the progress held in lastGood_ can still go
// to the backup.
void SaveSystem::ClearData() {
  opened_ = true;
  Money = 0;
  for (auto& s : shops) s.price = s.defaultPrice;
  for (auto& t : tables) t.price = t.defaultPrice;
  Save();
}

// An unknown ID changes nothing. The new price lives in memory until the next Save.
void SaveSystem::ShopMoney(int _id, int _money) {
  for (auto& s : shops)
    if (s.ID == _id) s.price = _money;
}

// A template because shops and tables are separate types that share member names.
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
