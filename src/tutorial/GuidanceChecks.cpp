// Scene checks for the player's guidance: the goal line needs the tutorial and a label, the edge
// arrow something to draw, and the "+15" needs piles that are piles and a label to copy.
#include <string>
#include <vector>

#include "core/MoneyStack.h"
#include "platform/SceneFile.h"
#include "platform/Ui.h"
#include "tutorial/PlayerFeedback.h"
#include "tutorial/TutorialGoals.h"

namespace fp {

namespace {

void CheckGuidance(Scene& scene, std::vector<std::string>& warnings) {
  auto check = [&](GameObject& o) {
    if (auto* goals = o.GetComponent<TutorialGoals>()) {
      if (!goals->tutorial)
        warnings.push_back(o.path() + ": TutorialGoals.tutorial is not set; no goal is shown");
      if (!goals->goalText)
        warnings.push_back(o.path() + ": TutorialGoals.goalText is not set; no goal is shown");
      if (goals->arrow && goals->arrow->transform().childCount() == 0)
        warnings.push_back(o.path() +
                           ": TutorialGoals.arrow has no children; the edge arrow draws nothing");
    }
    if (auto* popups = o.GetComponent<MoneyPopups>()) {
      for (const auto& pile : popups->piles)
        if (pile && !pile->GetComponent<MoneyStack>())
          warnings.push_back(o.path() + ": MoneyPopups.piles: " + pile->path() +
                             " is not a money pile (no MoneyStack)");
      if (!popups->popupPrefab || !popups->popupPrefab->GetComponent<UiText>())
        warnings.push_back(o.path() +
                           ": MoneyPopups.popupPrefab needs a UiText; payments show nothing");
    }
  };
  ForEachSceneObject(scene, check);
}

const bool kRegistered = [] {
  RegisterSceneCheck(CheckGuidance);
  return true;
}();

}  // namespace

}  // namespace fp
