#pragma once

#include <optional>
#include <string>

#include "platform/base/Export.h"

namespace quor {

// The merchant's 3-D Secure settings; values other than the constants below send nothing.
struct QUOR_EXPORT QuorThreeDSSetUp {
  std::optional<std::string> threeDSActive;             // QuorActivate3DS or QuorDeactivate3DS
  std::optional<std::string> threeDSSuppressChallenge;  // QuorAllow3DSChallenge or QuorSuppress3DSChallenge
};

inline constexpr const char* QuorActivate3DS = "3DSActive";
inline constexpr const char* QuorDeactivate3DS = "3DSInactive";
inline constexpr const char* QuorSuppress3DSChallenge = "Suppress3DSChallenge";
inline constexpr const char* QuorAllow3DSChallenge = "Allow3DSChallenge";

}  // namespace quor
