#pragma once

#include <optional>
#include <string>

namespace quor::sandbox {

// A throw-away certificate for a TLS sandbox: an EC P-256 key and a self-signed certificate for
// 127.0.0.1 and localhost, valid for one day, written as PEM files into a folder. The
// certificate file doubles as the CA file a client must be given to trust the sandbox.
struct SelfSignedCertificate {
  std::string certificateFile;
  std::string privateKeyFile;

  // None when the key or certificate cannot be made or written.
  static std::optional<SelfSignedCertificate> generate(const std::string& folder);
};

}  // namespace quor::sandbox
