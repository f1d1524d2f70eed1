#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "records/QJSONSerializable.h"

namespace quor {

class QIntentHolders;

// A checkout intent. Reading the set-intent answer also hands the merchant configuration, the
// cards and the shipping addresses it carries to their holders; the record keeps no list.
class QIntent : public QJSONSerializable {
 public:
  QIntent();

  void readFromJSONDictionary(const nlohmann::json& dictionary) override;

  const std::optional<std::string>& intentId() const { return intentId_; }
  void setIntentId(std::optional<std::string> v) { intentId_ = std::move(v); }
  const std::optional<std::string>& consumerTermsAndConditions() const { return consumerTermsAndConditions_; }
  void setConsumerTermsAndConditions(std::optional<std::string> v) { consumerTermsAndConditions_ = std::move(v); }
  // Kept as it came; nothing interprets it.
  const std::optional<nlohmann::json>& responseStatus() const { return responseStatus_; }
  void setResponseStatus(std::optional<nlohmann::json> v) { responseStatus_ = std::move(v); }

 private:
  std::optional<std::string> intentId_;
  std::optional<std::string> consumerTermsAndConditions_;
  std::optional<nlohmann::json> responseStatus_;
  std::shared_ptr<QIntentHolders> holders_;
};

}  // namespace quor
