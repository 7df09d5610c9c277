// The start-up behaviour: fixes the frame rate, opens the save store, answers the debug keys.
#pragma once

#include "core/SaveSystem.h"
#include "platform/Behaviour.h"

namespace fp {

class GameManager : public Behaviour {
 public:
  inline static Ref<GameManager> Instance;
  Ref<::fp::SaveSystem> SaveSystem;

  void OnCreate() override;
  // K clears the store and writes it (the wallet and the purchase zones being paid follow the
  // clear, so that a later save keeps it), M writes it; both may act in one frame. Debug keys
  // only.
  void Update() override;
};

// Saves what the running game holds only in memory: the remaining price of every purchase zone
// being paid goes into its shop record, the wallet's balance into the store, then the store is
// written to the save file (atomically, as every save). For quitting, pausing and losing focus,
// when no game event would save. Does nothing without a start-up object and its store, nor before
// the store has read the save file. True when nothing needed saving or the save reached the disk.
bool SaveProgressNow();

}  // namespace fp
