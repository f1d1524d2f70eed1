/*
 * Maps attribute names as layout files write them to enum values and back, and builds constraints
 * as shared objects. Both directions read one table, so a name added there works for parsing and
 * printing alike.
 */
#include "platform/ui/LayoutConstraint.h"

#include <map>

#include "platform/ui/View.h"

namespace quor::platform {

namespace {
const std::map<std::string, LayoutConstraint::Attribute>& names() {
  using A = LayoutConstraint::Attribute;
  // Built on first use and kept for the process. Keys are matched exactly, so "centerx" is not
  // found.
  static const std::map<std::string, A> table = {
      {"left", A::Left},       {"right", A::Right},       {"top", A::Top},     {"bottom", A::Bottom},
      {"leading", A::Leading}, {"trailing", A::Trailing}, {"width", A::Width}, {"height", A::Height},
      {"centerX", A::CenterX}, {"centerY", A::CenterY}};
  return table;
}
}  // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(const std::shared_ptr<View>& first,
                                                                       Attribute attribute, Relation relation,
                                                                       const std::shared_ptr<View>& second,
                                                                       Attribute secondAttribute, double multiplier,
                                                                       double constant) {
  return std::make_shared<LayoutConstraint>(first, attribute, relation, second, secondAttribute, multiplier, constant);
}

LayoutConstraint::Attribute LayoutConstraint::attributeNamed(const std::string& name) {
  auto it = names().find(name);
  return it == names().end() ? Attribute::NotAnAttribute : it->second;
}

std::string LayoutConstraint::attributeName(Attribute attribute) {
  // The table is keyed by name, so the reverse lookup scans it; each attribute appears once, so
  // the scan order cannot change the answer. The fallback text is not a key, so it reads back as
  // NotAnAttribute.
  for (const auto& [n, a] : names())
    if (a == attribute) return n;
  return "notAnAttribute";
}

}  // namespace quor::platform
