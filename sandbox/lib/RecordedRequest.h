#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quor::sandbox {

// One request as the sandbox received it, for tests to assert on exactly what was sent.
struct RecordedRequest {
  std::string method;
  std::string path;                                // decoded, without the query
  std::string target;                              // the request target exactly as sent (path and query, still encoded)
  std::string query;                               // the raw query text (without "?"), empty when none
  std::multimap<std::string, std::string> params;  // decoded query parameters
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The client's port: requests with the same one came over the same connection.
  int clientPort = 0;

  // The first header of that name (names compare without regard to case).
  std::optional<std::string> header(const std::string& name) const;
  bool hasHeader(const std::string& name) const { return header(name).has_value(); }
  std::optional<std::string> param(const std::string& name) const;
  // The body read as JSON; a JSON null when it is not JSON.
  nlohmann::json jsonBody() const;
  // The body read as a form (name=value pairs, percent-decoded, "+" as a blank).
  std::map<std::string, std::string> formBody() const;
};

}  // namespace quor::sandbox
