#pragma once

#include <functional>
#include <string>

#include "ui/QGlobalFormTextField_GA.h"

namespace quor {

// The postal-code field that, for India, looks up the state of a complete six-character PIN and
// hands its name to the owner's block on the main thread.
class QGlobalFormTextField2_IndiaZip : public QGlobalFormTextField_GA {
 public:
  using StateBlock = std::function<void(const std::string& stateName)>;
  void updateEditingChangedBlock(StateBlock block) { editingChangedBlock_ = std::move(block); }
  const StateBlock& editingChangedBlock() const { return editingChangedBlock_; }

  // The ordinary change handling, then the lookup on a global queue (it blocks).
  void editingChanged() override;

 private:
  StateBlock editingChangedBlock_;
};

}  // namespace quor
