/*
 * Keeps the shipping addresses of a checkout in line with the service's answers. Add, update and
 * delete send the address through QDataAccessManager and change list, selection and default only
 * in the success callback, so a failed request leaves all three as they were. Failures go through
 * one ladder per operation, which maps transport code and HTTP status to an error in
 * kQErrorDomain. The instance lives in a singleton slot, and the static lookups read it together
 * with the card manager's addresses.
 */
#include "services/QAddressManager.h"

#include <algorithm>

#include "platform/base/Singleton.h"
#include "platform/http/HTTPURLResponse.h"
#include "platform/http/URLError.h"
#include "records/QErrorCodes.h"
#include "records/QSuggestedShippingAddress.h"
#include "services/QDataAccessManager.h"
#include "services/QPaymentInstrumentManager.h"
#include "text/QLocalizedString.h"

namespace quor {

namespace {

platform::SingletonSlot<QAddressManager>& addressManagerSlot() {
  static platform::SingletonSlot<QAddressManager> slot("QAddressManager");
  return slot;
}

platform::Error errorWithCode(long code) { return platform::Error(kQErrorDomain, code); }

// Identifiers are compared as plain text: a service-given id is never read as a pattern.
bool sameId(const std::optional<std::string>& a, const std::optional<std::string>& b) { return a && b && *a == *b; }

long addressReplyStatus(const std::shared_ptr<const platform::HTTPURLResponse>& response) {
  return response ? response->statusCode() : 0;
}

// The result is a reference, valid only while the passed object lives. An answer that isn't JSON
// gives a shared null value, on which has() is false.
const nlohmann::json& bodyOf(const platform::ResponseObject& body) {
  static const nlohmann::json none;
  return body.isJSON() ? body.json() : none;
}

bool has(const nlohmann::json& body, const char* key) { return body.is_object() && body.contains(key); }

}  // namespace

std::shared_ptr<QAddressManager> QAddressManager::sharedInstance() {
  return addressManagerSlot().get([] { return std::make_shared<QAddressManager>(); });
}

void QAddressManager::selfDestruct() { addressManagerSlot().reset(); }

void QAddressManager::addShippingAddress(std::shared_ptr<QAddress> address) {
  if (!address) return;
  for (const auto& held : shippingAddresses_) {
    if (held->addressID && held->addressID == address->addressID) return;
  }
  shippingAddresses_.push_back(std::move(address));
}

// With A and B listed, a preferred C gives C, A, B and a plain C gives A, B, C. The preferred flag
// must be read from the answer before this call, and an older entry for the same address already
// removed, as nothing here looks for duplicates.
void QAddressManager::placeAnsweredAddress(const std::shared_ptr<QAddress>& address) {
  if (address->isPreferredAddress) {
    shippingAddresses_.insert(shippingAddresses_.begin(), address);
  } else {
    shippingAddresses_.push_back(address);
  }
  selectedShippingAddress_ = address;
}

void QAddressManager::addShippingAddressWithAddressObject(std::shared_ptr<QAddress> address,
                                                          AddressCompletion completionHandler) {
  if (!address) return;
  // Holding self keeps the manager alive until the answer comes, even if selfDestruct() empties
  // the slot meanwhile. shared_from_this() requires a manager owned by a shared_ptr.
  auto self = shared_from_this();
  auto done = [completionHandler](std::optional<platform::Error> error, std::shared_ptr<QAddress> result, bool more) {
    if (completionHandler) completionHandler(error, result, more);
  };
  QDataAccessManager::sharedInstance()->addShippingAddressWithSuccess(
      [self, done](const auto&, const auto&, const platform::ResponseObject& answer) {
        const auto& body = bodyOf(answer);
        if (!has(body, "address")) {
          // The status is read from a nested responseStatus if that is a non-empty object,
          // otherwise from the top level. Number and string forms become the same text, so 500 and
          // "500" both give error 1233; another value, or none, gives 1234.
          const auto status =
              has(body, "responseStatus") && body["responseStatus"].is_object() && !body["responseStatus"].empty()
                  ? body["responseStatus"]
                  : body;
          std::string text;
          if (status.is_object() && status.contains("status")) {
            const auto& value = status["status"];
            text = value.is_string() ? value.get<std::string>() : value.is_number() ? value.dump() : "";
          }
          done(errorWithCode(text == QAddressManagerErrorResponseStatus ? 1233 : 1234), nullptr, false);
          return;
        }
        auto added = std::make_shared<QAddress>();
        added->readFromJSONDictionary(body);
        // With suggestions the answer isn't final: the caller gets the address, but list,
        // selection and default stay untouched.
        if (body.contains("suggestions")) {
          done(std::nullopt, added, true);
          return;
        }
        if (added->isPreferredAddress) {
          if (self->preferredShippingAddress_) self->preferredShippingAddress_->isPreferredAddress = false;
          self->preferredShippingAddress_ = added;
        }
        self->placeAnsweredAddress(added);
        // Read after the insertion, so 1 means this is the only address; it becomes the default
        // whatever the service said. Its position can't be affected this late, as there is only
        // one.
        if (self->shippingAddresses_.size() == 1) {
          added->isPreferredAddress = true;
          self->preferredShippingAddress_ = added;
        }
        done(std::nullopt, added, false);
      },
      [done](const auto&, const auto& response, const platform::Error& error, const platform::ResponseObject& answer) {
        done(addErrorFor(error.code(), addressReplyStatus(response), bodyOf(answer)), nullptr, false);
      },
      *address);
}

void QAddressManager::updateShippingAddressWithAddressObject(std::shared_ptr<QAddress> address,
                                                             AddressCompletion completionHandler) {
  if (!address) return;
  auto self = shared_from_this();
  const std::string takenId = address->addressID.value_or("");
  auto done = [completionHandler](std::optional<platform::Error> error, std::shared_ptr<QAddress> result, bool more) {
    if (completionHandler) completionHandler(error, result, more);
  };
  QDataAccessManager::sharedInstance()->updateShippingAddressWithSuccess(
      [self, takenId, done](const auto&, const auto&, const platform::ResponseObject& answer) {
        const auto& body = bodyOf(answer);
        if (!has(body, "address")) {
          done(errorWithCode(kQErrorAddressUnexpectedReply), nullptr, false);
          return;
        }
        auto updated = std::make_shared<QAddress>();
        updated->saved = false;
        updated->readFromJSONDictionary(body);
        if (body.contains("suggestions")) {
          // The answered address and its suggestions take the identifier of the request, so
          // whichever one the caller continues with still names the record being updated.
          updated->addressID = takenId;
          if (updated->suggestedShippingAddressList) {
            for (const auto& suggestion : *updated->suggestedShippingAddressList) {
              if (suggestion) suggestion->addressID = takenId;
            }
          }
          done(std::nullopt, updated, true);
          return;
        }
        if (updated->isPreferredAddress) {
          if (self->preferredShippingAddress_) self->preferredShippingAddress_->isPreferredAddress = false;
          self->preferredShippingAddress_ = updated;
        }
        // The old entry goes first, or both versions would be listed. erase() invalidates the
        // iterator, so the loop must stop there. The old position isn't kept: updating A in A, B,
        // C to a non-preferred address gives B, C, A.
        auto& list = self->shippingAddresses_;
        for (auto it = list.begin(); it != list.end(); ++it) {
          if (sameId((*it)->addressID, takenId)) {
            list.erase(it);
            break;
          }
        }
        self->placeAnsweredAddress(updated);
        done(std::nullopt, updated, false);
      },
      [done](const auto&, const auto& response, const platform::Error& error, const auto&) {
        done(updateErrorFor(error.code(), addressReplyStatus(response)), nullptr, false);
      },
      *address);
}

void QAddressManager::deleteShippingAddress(std::shared_ptr<QAddress> address, DeleteCompletion completionHandler) {
  if (!address) return;
  auto self = shared_from_this();
  const auto addressId = address->addressID;
  QDataAccessManager::sharedInstance()->deleteShippingAddressWithSuccess(
      [self, addressId, completionHandler](const auto&, const auto&, const auto&) {
        // The lookup can also return a card's billing address, so an entry is removed only if it
        // is in the shipping list. Without a match the local state stays as it is and the
        // completion still reports success.
        const auto found = getAddressObjectForAddressId(addressId);
        auto& list = self->shippingAddresses_;
        const auto it = std::find(list.begin(), list.end(), found);
        if (found && it != list.end()) {
          // Taken before erase() invalidates the iterator. The selection moves to the preceding
          // entry, or to the new first one: in A, B, C, deleting C (index 2) selects B, and
          // deleting A (index 0) selects B too.
          const auto index = static_cast<size_t>(it - list.begin());
          list.erase(it);
          if (list.empty()) {
            self->selectedShippingAddress_.reset();
          } else {
            self->selectedShippingAddress_ = index == 0 ? list.front() : list[index - 1];
          }
          // No default points at a deleted address.
          const auto& preferred = self->preferredShippingAddress_;
          // Compared by object and by identifier, because the default may be a separate object for
          // the same address.
          if (preferred && (preferred == found || sameId(preferred->addressID, addressId))) {
            self->preferredShippingAddress_.reset();
          }
        }
        if (completionHandler) completionHandler(std::nullopt);
      },
      [completionHandler](const auto&, const auto& response, const platform::Error& error, const auto&) {
        if (completionHandler) completionHandler(deleteErrorFor(error.code(), addressReplyStatus(response)));
      },
      addressId);
}

std::shared_ptr<QAddress> QAddressManager::getAddressObjectForAddressId(const std::optional<std::string>& addressId) {
  if (!addressId) return nullptr;
  for (const auto& held : sharedInstance()->shippingAddresses_) {
    if (sameId(held->addressID, addressId)) return held;
  }
  for (const auto& held : QPaymentInstrumentManager::sharedInstance()->billingAddresses()) {
    if (sameId(held->addressID, addressId)) return held;
  }
  return nullptr;
}

std::vector<std::shared_ptr<QAddress>> QAddressManager::fetchBillingAddressList() {
  auto self = sharedInstance();
  if (!self->billingAddressList_) {
    std::vector<std::shared_ptr<QAddress>> list;
    for (const auto& card : QPaymentInstrumentManager::sharedInstance()->paymentInstruments()) {
      // Cards can share a billing address; comparing pointers keeps each object once, in card
      // order.
      auto found = getAddressObjectForAddressId(card->billingAddressId);
      if (found && std::find(list.begin(), list.end(), found) == list.end()) list.push_back(found);
    }
    self->billingAddressList_ = std::move(list);
  }
  return *self->billingAddressList_;
}

std::string QAddressManager::getAcceptedBillingCountryListString() const {
  std::string joined;
  for (const auto& country : acceptedBillingCountries_) {
    if (!joined.empty()) joined += ", ";
    joined +=
        QLocalizedString::localizedStringForKey(country.is_string() ? country.get<std::string>() : country.dump());
  }
  // Only the last comma is replaced, and the space after it stays: "A, B, C" becomes "A, B or C".
  const auto comma = joined.rfind(',');
  if (comma != std::string::npos) joined.replace(comma, 1, " or");
  return joined;
}

// Exact statuses come before the ranges, so 400 and 422 keep their own errors whatever the body
// says. In the rest of 4xx the body decides: a 409 with the numeric code 1015 means invalid
// details, a 409 without it a refused request. Status 0 reaches the last return.
platform::Error QAddressManager::addErrorFor(long errorCode, long status, const nlohmann::json& body) {
  if (errorCode == platform::kURLErrorNotConnectedToInternet) return errorWithCode(kQErrorAddressOffline);
  if (status == 400) return errorWithCode(kQErrorAddressAddInvalid);
  if (status == 422) return errorWithCode(kQErrorAddressNotVerified);
  if (status == 500) return errorWithCode(kQErrorAddressServerFailure);
  if (status == kAddAddressAVSFail) return errorWithCode(kQErrorAddressAVSFailure);
  if (status >= 400 && status <= 499) {
    const bool code1015 = has(body, "responseStatus") && body["responseStatus"].is_object() &&
                          body["responseStatus"].contains("code") && body["responseStatus"]["code"].is_number() &&
                          body["responseStatus"]["code"] == 1015;
    return errorWithCode(code1015 ? kQErrorAddressInvalidDetails : kQErrorAddressRequestRefused);
  }
  if (status >= 501 && status <= 599) return errorWithCode(kQErrorAddressRequestRefused);
  return errorWithCode(kQErrorAddressUnexpectedReply);
}

platform::Error QAddressManager::updateErrorFor(long errorCode, long status) {
  if (errorCode == platform::kURLErrorNotConnectedToInternet) return errorWithCode(kQErrorAddressOffline);
  if (status == 400) return errorWithCode(kQErrorAddressUpdateInvalid);
  if (status == 404) return errorWithCode(kQErrorAddressNotFound);
  if (status == 422) return errorWithCode(kQErrorAddressNotVerified);
  if (status == 500) return errorWithCode(kQErrorAddressServerFailure);
  return errorWithCode(kQErrorAddressUnexpectedReply);
}

// Unlike in the update ladder, 404 counts as a server failure here, and the last return also takes
// 400 and 0.
platform::Error QAddressManager::deleteErrorFor(long errorCode, long status) {
  if (errorCode == platform::kURLErrorNotConnectedToInternet) return errorWithCode(kQErrorAddressOffline);
  if (status == 404 || status == 500 || (status >= 501 && status <= 599))
    return errorWithCode(kQErrorAddressServerFailure);
  return errorWithCode(kQErrorAddressRequestRefused);
}

}  // namespace quor
