// The save store: the wallet balance and the remaining price of every shop and table, kept in
// the file "data" of the data directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  // Writes the whole store to the file.
  void Save();
  // Reads the file into the store. A file that cannot be read is moved aside with a warning and
  // the store keeps its values.
  void Load();
  // Money 0 and every price back to its default, then Save.
  void ClearData();
  // Sets the remaining price of every shop record with this ID; does not save.
  void ShopMoney(int _id, int _money);

  // The data directory's path followed by "/data".
  static std::string FilePath();
  // The same for a given data directory (for inspecting a save without opening the game).
  static std::string FilePathIn(const std::string& dataDirectory);
};

}  // namespace fp
