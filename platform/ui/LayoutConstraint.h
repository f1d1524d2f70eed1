/*
 * Holds one relation between an attribute of a view and, optionally, an attribute of a second
 * view. The two views and the two attributes are fixed at construction, while constant, priority,
 * active flag and identifier can be changed later. The setters only store their value: none of
 * them touches a view or asks for layout.
 */
#pragma once

#include <memory>
#include <string>

namespace quor::platform {

class View;

// A named constraint as layouts declare it and screens change it: plain state, no solver.
// Frames come from layout files and code.
class LayoutConstraint {
 public:
  enum class Attribute { NotAnAttribute, Left, Right, Top, Bottom, Leading, Trailing, Width, Height, CenterX, CenterY };
  enum class Relation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

  static std::shared_ptr<LayoutConstraint> constraintWithItem(const std::shared_ptr<View>& first, Attribute attribute,
                                                              Relation relation, const std::shared_ptr<View>& second,
                                                              Attribute secondAttribute, double multiplier,
                                                              double constant);
  // "top", "height", "centerX"...; NotAnAttribute for anything else.
  static Attribute attributeNamed(const std::string& name);
  static std::string attributeName(Attribute attribute);

  // Null once the view is gone, so check the result on every call. For secondItem, null can also
  // mean that the constraint was made without a second view.
  std::shared_ptr<View> firstItem() const { return first_.lock(); }
  std::shared_ptr<View> secondItem() const { return second_.lock(); }
  Attribute firstAttribute() const { return firstAttribute_; }
  Attribute secondAttribute() const { return secondAttribute_; }
  Relation relation() const { return relation_; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  void setConstant(double constant) { constant_ = constant; }
  double priority() const { return priority_; }
  void setPriority(double priority) { priority_ = priority; }
  bool isActive() const { return active_; }
  void setActive(bool active) { active_ = active; }
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string id) { identifier_ = std::move(id); }

  LayoutConstraint() = default;
  // Takes weak pointers, so the shared pointers given to constraintWithItem are not kept.
  // Priority, active flag and identifier are not parameters and start at their member defaults.
  LayoutConstraint(std::weak_ptr<View> first, Attribute a, Relation r, std::weak_ptr<View> second, Attribute b,
                   double multiplier, double constant)
      : first_(std::move(first)),
        second_(std::move(second)),
        firstAttribute_(a),
        secondAttribute_(b),
        relation_(r),
        multiplier_(multiplier),
        constant_(constant) {}

 private:
  // Weak, so a constraint never keeps its views alive, and a view that holds its constraints forms
  // no ownership cycle with them.
  std::weak_ptr<View> first_, second_;
  Attribute firstAttribute_ = Attribute::NotAnAttribute;
  Attribute secondAttribute_ = Attribute::NotAnAttribute;
  Relation relation_ = Relation::Equal;
  double multiplier_ = 1;
  double constant_ = 0;
  double priority_ = 1000;
  bool active_ = true;
  std::string identifier_;
};

// Sets the constant of a constraint a screen holds weakly, when it still exists.
inline void setConstant(const std::weak_ptr<LayoutConstraint>& constraint, double value) {
  // Locking keeps the constraint alive for the duration of the call; an expired or empty pointer
  // makes this a no-op.
  if (auto c = constraint.lock()) c->setConstant(value);
}

}  // namespace quor::platform
