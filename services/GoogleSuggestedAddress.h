#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "records/QBaseAddress.h"

namespace quor {

// One place suggestion of the map service. Shared through the place cache: a later answer that
// lists the same place moves its `viewIndex` and hands the same object again.
struct GoogleSuggestedAddress {
  // The prediction's position in its answer (0-based); the suggestion list shows it in that row.
  std::uint64_t viewIndex = 0;
  std::string placeId;
  // The prediction's "description", the text the list shows.
  std::string addressDescription;
  // The place's address (a QAddress) from the place details; none until they arrived.
  std::shared_ptr<QBaseAddress> address;
};

}  // namespace quor
