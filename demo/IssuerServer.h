#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "sandbox/lib/Sandbox.h"

namespace quor::demo {

// The card issuer's 3-D Secure server: a sandbox of its own over TLS (the checkout loads only
// https pages in its web view) with a certificate made for it, trusted through the HTTP client's
// CA setting ("HTTP_CA_FILE") while it runs.
class IssuerServer {
 public:
  IssuerServer();
  ~IssuerServer();
  IssuerServer(const IssuerServer&) = delete;
  IssuerServer& operator=(const IssuerServer&) = delete;

  // Null when it could not start.
  sandbox::Sandbox* server() const { return server_.get(); }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<sandbox::Sandbox> server_;
  std::string previousCAFile_;
};

}  // namespace quor::demo
