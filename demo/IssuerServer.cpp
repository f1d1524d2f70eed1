/*
 * Starts a second sandbox over TLS from a temporary folder; a step that fails returns early and
 * leaves server() null.
 */
#include "demo/IssuerServer.h"

#include <cstdlib>

#include "platform/base/Settings.h"
#include "sandbox/lib/SelfSignedCertificate.h"

namespace quor::demo {

IssuerServer::IssuerServer() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quor-demo-issuer-XXXXXX").string();
  // mkdtemp fills in the X's in place, hence the writable string.
  if (char* made = mkdtemp(pattern.data())) folder_ = made;
  if (folder_.empty()) return;
  auto cert = sandbox::SelfSignedCertificate::generate(folder_.string());
  if (!cert) return;
  sandbox::Sandbox::Options options;
  options.certificateFile = cert->certificateFile;
  options.privateKeyFile = cert->privateKeyFile;
  server_ = std::make_unique<sandbox::Sandbox>(options);
  if (!server_->start()) {
    server_.reset();
    return;
  }
  // Replaced only after a successful start, so the destructor restores it only when `server_` is
  // set.
  previousCAFile_ = platform::Settings::get("HTTP_CA_FILE");
  platform::Settings::set("HTTP_CA_FILE", cert->certificateFile);
}

IssuerServer::~IssuerServer() {
  if (server_) {
    server_->stop();
    platform::Settings::set("HTTP_CA_FILE", previousCAFile_);
  }
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace quor::demo
