/*
 * Moves a recogniser between states: the transitions that notify store the new state first, then
 * run the target actions, so an action reads the state that triggered it.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/View.h"

namespace quor::platform {

void GestureRecognizer::addTarget(const void* target, Action action) {
  // Calling an empty std::function throws, so none is stored.
  if (action) actions_.emplace_back(target, std::move(action));
}

void GestureRecognizer::removeTarget(const void* target) {
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const auto& a) { return a.first == target; }),
                 actions_.end());
}

Point GestureRecognizer::locationInView(const View* view) const { return lastTouch_.locationInView(view); }

void GestureRecognizer::touchBegan(const Touch& touch) {
  lastTouch_ = touch;
  state_ = State::Possible;
}

void GestureRecognizer::runActions() {
  // Keeps a shared recogniser alive if an action drops its last owner; lock() gives null when
  // nothing shares it.
  auto keep = weak_from_this().lock();
  // Actions may add or remove targets while the copy is iterated.
  auto actions = actions_;
  for (auto& a : actions) a.second(*this);
}

void GestureRecognizer::recognize() {
  state_ = State::Ended;
  ++recognized_;
  runActions();
}

void GestureRecognizer::begin() {
  state_ = State::Began;
  // Counted here, not in end().
  ++recognized_;
  runActions();
}

void GestureRecognizer::change() {
  state_ = State::Changed;
  runActions();
}

void GestureRecognizer::end() {
  state_ = State::Ended;
  runActions();
}

void GestureRecognizer::cancel() {
  state_ = State::Cancelled;
  runActions();
}

void GestureRecognizer::fail() { state_ = State::Failed; }

}  // namespace quor::platform
