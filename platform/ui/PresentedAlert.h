#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quor::platform {

class View;

// What the dump and the driver see of any alert on screen (alert view, action sheet, alert
// controller).
class PresentedAlert {
 public:
  virtual ~PresentedAlert() = default;
  virtual std::string alertKind() const = 0;  // "alert", "action-sheet", "alert-controller"
  virtual long alertTag() const = 0;
  virtual std::string alertTitle() const = 0;
  virtual std::string alertMessage() const = 0;
  virtual std::vector<std::string> alertButtonTitles() const = 0;
  // The customer presses a button; answers false when there is no such button.
  virtual bool pressButtonAtIndex(long index) = 0;
  // Whether `input` is one of the alert's own text inputs (the keyboard types only there while
  // the alert is up).
  virtual bool holdsInput(const View& input) const {
    (void)input;
    return false;
  }
};

// The alerts on screen, oldest first. The first one shown takes the keyboard and the last one
// gone gives it back (see Keyboard).
class AlertStack {
 public:
  static AlertStack& shared();
  void push(const std::shared_ptr<PresentedAlert>& alert);
  void remove(const PresentedAlert* alert);
  std::vector<std::shared_ptr<PresentedAlert>> visible() const { return alerts_; }
  std::shared_ptr<PresentedAlert> top() const { return alerts_.empty() ? nullptr : alerts_.back(); }
  bool contains(const PresentedAlert* alert) const;
  void reset() { alerts_.clear(); }

 private:
  AlertStack() = default;
  std::vector<std::shared_ptr<PresentedAlert>> alerts_;
};

}  // namespace quor::platform
