#pragma once

#include <string>

namespace quor::testing {

// While one exists, looking up a host name that ends in `suffix` blocks (in the thread that looks
// it up) until the resolver is destroyed, then fails as an unknown name: a name server that does
// not answer. Other names resolve as usual. One at a time.
class HangingResolver {
 public:
  explicit HangingResolver(std::string suffix);
  ~HangingResolver();
  HangingResolver(const HangingResolver&) = delete;
  HangingResolver& operator=(const HangingResolver&) = delete;

  // Look-ups of such names under way now.
  int hanging() const;
};

}  // namespace quor::testing
