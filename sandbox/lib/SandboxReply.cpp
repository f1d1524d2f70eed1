/*
 * Builders for the common kinds of reply: each starts from a default SandboxReply and overwrites
 * only the fields that differ.
 */
#include "sandbox/lib/SandboxReply.h"

namespace quor::sandbox {

SandboxReply SandboxReply::json(const nlohmann::json& body, int status) {
  SandboxReply reply;
  reply.status = status;
  // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler would
  // throw here.
  reply.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return reply;
}

SandboxReply SandboxReply::text(int status, std::string body, std::string contentType) {
  SandboxReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

SandboxReply SandboxReply::png(std::string bytes) {
  SandboxReply reply;
  reply.body = std::move(bytes);
  reply.contentType = "image/png";
  return reply;
}

}  // namespace quor::sandbox
