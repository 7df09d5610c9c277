// The plough's upgrade view: a speed track (levels 8 to 11) and a blade track (levels 0 to 2),
// bought with coins and kept in the preference store.
#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Color.h"

namespace fp {

class NavMeshController;
class CleanerController;
class UiText;
class UiButton;

class UpgradeManager : public Behaviour {
 public:
  Ref<NavMeshController> navMeshController;  // receives the circle-area template of a blade
  Ref<CleanerController> cleanerController;  // receives the blade size in `radius`
  float speed = 0;                           // speed level, 8 to 11; loaded at start
  std::string speedSave = "SPEEDSAVE";       // preference key of `speed` (a float)
  int scale = 0;                             // blade level, 0 to 2; loaded at start
  std::string scaleSave = "SCALESAVE";       // preference key of `scale` (an integer)
  Ref<UiText> speedText;
  Ref<UiText> scaleText;
  Ref<UiText> speedMoneyText;
  Ref<UiText> scaleMoneyText;
  std::vector<int> speedMoney;  // prices of the speed purchases from levels 8, 9 and 10
  std::vector<int> scaleMoney;  // prices of the blade purchases from levels 0 and 1
  Ref<UiButton> speedMoneyButton;
  Ref<UiButton> scaleMoneyButton;
  std::vector<Ref<GameObject>> upgradeScaleObjects;  // blade models, one per blade level
  std::vector<Ref<GameObject>> upgradeScalePrefabs;  // circle-area templates per blade level

  // How the view tells a player who cannot pay: the price label turns `shortColor` while the
  // wallet holds less than it, and a press then says so on `noticeText` for `noticeTime` s.
  Color priceColor{1, 1, 1, 1};
  Color shortColor{1, 0.35f, 0.3f, 1};
  Ref<UiText> noticeText;
  float noticeTime = 1.5f;

  void OnStart() override;
  void Update() override;
  // Buy the next speed level (bound to the speed button).
  void UpgradeSpeed();
  // Buy the next blade level (bound to the blade button).
  void UpgradeScale();
  // The price of the next purchase on a track, or -1 at the top level (or a level off the table).
  int NextSpeedPrice() const;
  int NextScalePrice() const;

 private:
  bool Pay(const std::vector<int>& prices, std::size_t index);
  void Tint(const Ref<UiText>& label, int price) const;
  float noticeLeft_ = 0;
  void ShowBlade(std::size_t level);
  void SetRadius(float radius);
};

}  // namespace fp
