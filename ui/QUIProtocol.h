#pragma once

#include <memory>

namespace quor {

class QLocale;

// A view that re-localises itself. A screen passes every change of language to each such view it
// holds; a view given a locale with the same country and language as its own does nothing.
class QUIProtocol {
 public:
  virtual ~QUIProtocol() = default;
  virtual void updateWithNewLocale(const std::shared_ptr<QLocale>& locale) = 0;
  virtual std::shared_ptr<QLocale> locale() const = 0;
  virtual void setLocale(std::shared_ptr<QLocale> locale) = 0;
};

}  // namespace quor
