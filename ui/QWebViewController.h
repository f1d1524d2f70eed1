#pragma once

#include <optional>
#include <string>

#include "ui/QViewController.h"

namespace quor {

// The page that shows a legal text. So far only the address it is opened with; loading the page
// and its consent panel come with the legal pages.
class QWebViewController : public QViewController {
 public:
  QWebViewController() = default;

  const std::optional<std::string>& url() const { return url_; }
  void setUrl(std::optional<std::string> url) { url_ = std::move(url); }

  std::optional<std::string> accessibilityScreenName() override { return std::nullopt; }

 private:
  std::optional<std::string> url_;
};

}  // namespace quor
