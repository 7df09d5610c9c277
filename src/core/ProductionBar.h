// The fill bar of a production zone (coffee machine, ski-kit stack, cable-car switch, parking
// desk): while the player stands in the zone, each physics step shows the bar and lowers its
// countdown by a fixed 0.1 (not by elapsed time), and the bar shows the countdown.
#pragma once

#include "platform/Behaviour.h"
#include "platform/Ui.h"

namespace fp {

constexpr float kProductionStep = 0.1f;

// One physics step of a production zone's bar; returns the new countdown.
inline float AdvanceProductionBar(const Ref<GameObject>& barObject, const Ref<UiImage>& bar,
                                  float& countdown) {
  if (barObject && !barObject->activeSelf()) barObject->SetActive(true);
  countdown -= kProductionStep;
  if (bar) bar->SetFillAmount(countdown);
  return countdown;
}

}  // namespace fp
