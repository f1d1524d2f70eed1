#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace quor::platform {

// An observable property: every assignment tells the observers the old and the new value,
// whether or not they differ (as the platform's key-value observation does).
template <typename T>
class Observable {
 public:
  using Observer = std::function<void(const T& oldValue, const T& newValue)>;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}

  const T& get() const { return value_; }
  operator const T&() const { return value_; }
  void set(T value) {
    T old = std::move(value_);
    value_ = std::move(value);
    auto observers = observers_;
    for (auto& o : observers) o.second(old, value_);
  }
  Observable& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  // `observer` identifies the registration for removal.
  void addObserver(const void* observer, Observer handler) {
    if (handler) observers_.emplace_back(observer, std::move(handler));
  }
  void removeObserver(const void* observer) {
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [&](const auto& o) { return o.first == observer; }),
        observers_.end());
  }
  std::size_t observerCount() const { return observers_.size(); }

 private:
  T value_{};
  std::vector<std::pair<const void*, Observer>> observers_;
};

}  // namespace quor::platform
