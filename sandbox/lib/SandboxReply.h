/*
 * A plain value that handlers fill in and return, with static builders for JSON, text and PNG
 * answers.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quor::sandbox {

// What a route answers: status, body, content type and extra headers.
struct SandboxReply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;

  static SandboxReply json(const nlohmann::json& body, int status = 200);
  static SandboxReply text(int status, std::string body, std::string contentType = "text/plain");
  static SandboxReply png(std::string bytes);
  // Returns the reply itself, so calls chain. A repeated name is appended, not replaced, so both
  // values stay.
  SandboxReply& withHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

}  // namespace quor::sandbox
