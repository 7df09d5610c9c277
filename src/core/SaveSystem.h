// The save store: the wallet balance and the remaining price of every shop and table, kept in
// the file "data" of the data directory.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Nrbf.h"
#include "platform/Behaviour.h"

namespace fp {

struct ShopDatas {
  std::string Name;
  int ID = 0;
  int defaultPrice = 0;
  int price = 0;  // still to pay; 0 means bought
  bool isBuy = false;
};

struct TableDatas {
  std::string Name;
  int ID = 0;
  int defaultPrice = 0;
  int price = 0;
  bool isBuy = false;
};

// An authored data object (an asset of the scene, not a live object): it starts every launch with
// its authored values until Load puts the file's values into it.
class SaveSystem : public Component {
 public:
  int Money = 0;
  std::vector<ShopDatas> shops;
  std::vector<TableDatas> tables;

  // Loads the file if there is one, else writes it from the current values.
  void Open();
  // Writes the whole store to the file. The file that was there, when it was a good save, is
  // first kept as the backup beside it ("data.backup"); both are written atomically.
  void Save();
  // Reads the file into the store. A file that cannot be read (or fails its digest) is moved
  // aside with a warning and the backup is loaded instead; without a good backup the store keeps
  // its values. Values no game writes are read as the nearest the game could have written, each
  // with a warning: a price above the record's authored price as the authored price, a price
  // below 0 as bought; an ID the store has no record of is ignored.
  void Load();
  // True once Open, Load or ClearData ran: the store holds what the file holds, so a save writes
  // what was loaded plus what happened. Before that a save would put authored values over the
  // player's progress, and SaveProgressNow does nothing.
  bool opened() const { return opened_; }
  // Whether the latest Save of this store reached the disk.
  bool lastSaveFailed() const { return lastSaveFailed_; }
  // Money 0 and every price back to its default, then Save.
  void ClearData();
  // Sets the remaining price of every shop record with this ID; does not save.
  void ShopMoney(int _id, int _money);

  // The data directory's path followed by "/data".
  static std::string FilePath();
  // The same for a given data directory (for inspecting a save without opening the game).
  static std::string FilePathIn(const std::string& dataDirectory);
  // The backup beside the save: "data.backup".
  static std::string BackupPathIn(const std::string& dataDirectory);

  // The file's bytes: the MS-NRBF stream, then a digest of it after the stream's message end
  // ("FPCK" and a 64-bit FNV-1a of the stream, little-endian). A BinaryFormatter reader stops at
  // the message end and never reads the digest.
  static std::vector<std::uint8_t> Encode(const nrbf::SaveDatas& save);
  // Reads a save file's bytes: a stream with a digest that matches it, or a stream without one
  // (as a BinaryFormatter peer writes it). False with `error` set when the digest does not match
  // or the stream cannot be read.
  static bool Decode(std::span<const std::uint8_t> bytes, nrbf::SaveDatas& out, std::string* error);
  // Reads and decodes the file at `path`.
  static bool ReadFile(const std::string& path, nrbf::SaveDatas& out, std::string* error);
  // Save writes that failed in this process, for the runners' exit code and summary.
  static int FailedWrites();

 private:
  // Puts a decoded file into the store, with the warnings Load describes.
  void Apply(const nrbf::SaveDatas& d, const std::string& from);
  bool opened_ = false;
  bool lastSaveFailed_ = false;
  // The bytes of the last good file this store read or wrote: the next save keeps them as the
  // backup.
  std::vector<std::uint8_t> lastGood_;
};

}  // namespace fp
