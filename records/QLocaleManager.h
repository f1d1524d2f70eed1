#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/QLocale.h"

namespace quor {

// The supported-locale table and the locale in force. The checkout's locale comes from, in
// order: the customer's choice, the merchant's preferred locale, the device, United States
// English. The customer's choice is kept between runs only while a user is remembered.
class QLocaleManager {
 public:
  using LocalePtr = std::shared_ptr<QLocale>;
  using LocaleList = std::vector<LocalePtr>;
  using PersistenceCallBack = std::function<bool()>;
  using LocaleChangedCallBack = std::function<void()>;

  static std::shared_ptr<QLocaleManager> sharedInstance();
  static void selfDestruct();

  QLocaleManager();

  // Installs the session manager's callbacks and refreshes the derived strings.
  void initializeWithLocalePersistenceCallBack(PersistenceCallBack persistence, LocaleChangedCallBack changed);

  // The 24 supported rows, in table order.
  LocaleList setupQLocaleList() const;
  // Exact, case-sensitive match of both codes.
  LocalePtr localeFromLanguageCode(const std::string& languageCode, const std::string& countryCode);
  // "en-US" (any third character): language from the first two characters, country from the
  // fourth on.
  LocalePtr localeFromLocaleString(const std::optional<std::string>& localeString);

  LocalePtr merchantPreferredLocale();
  LocalePtr systemLocale();
  // Never null.
  LocalePtr sdkLocale();
  LocalePtr userLocale();
  void setUserLocale(const LocalePtr& locale);
  // setUserLocale with the row for the string, then the change callback (always).
  void setUserLocaleFromLocaleString(const std::optional<std::string>& localeString);
  // Forgets the customer's locale unless a user is remembered; refreshes and calls back.
  void resetSDKLocale();
  void updateLanguageAndCountry();

  // The element in the checkout's country, else the merchant's locale, else the customer's.
  LocalePtr defaultCountryFromArray(const LocaleList& list);
  // Great Britain, France, Ireland, Poland, Spain.
  bool isCurrentLocaleInEU();

  const LocaleList& qlocaleList() const { return qlocaleList_; }
  void setQlocaleList(LocaleList list) { qlocaleList_ = std::move(list); }
  const std::optional<std::string>& userSelectedLocale() const { return userSelectedLocale_; }
  void setUserSelectedLocale(std::optional<std::string> v) { userSelectedLocale_ = std::move(v); }
  const std::optional<std::string>& userEnrolledCountry() const { return userEnrolledCountry_; }
  void setUserEnrolledCountry(std::optional<std::string> v) { userEnrolledCountry_ = std::move(v); }
  const std::optional<std::string>& userEnrolledLanguage() const { return userEnrolledLanguage_; }
  void setUserEnrolledLanguage(std::optional<std::string> v) { userEnrolledLanguage_ = std::move(v); }
  bool displayNonRomanRestrictionMessage() const { return displayNonRomanRestrictionMessage_; }
  void setDisplayNonRomanRestrictionMessage(bool v) { displayNonRomanRestrictionMessage_ = v; }
  void setMerchantPreferredLocale(LocalePtr v) { merchantPreferredLocale_ = std::move(v); }
  void setSystemLocale(LocalePtr v) { systemLocale_ = std::move(v); }
  const PersistenceCallBack& persistLocale() const { return persistLocale_; }
  void setPersistLocale(PersistenceCallBack v) { persistLocale_ = std::move(v); }
  const LocaleChangedCallBack& localeUpdateCallBack() const { return localeUpdateCallBack_; }
  void setLocaleUpdateCallBack(LocaleChangedCallBack v) { localeUpdateCallBack_ = std::move(v); }

  // Provinces of Spain and counties of Ireland as country-only records.
  static LocaleList getESStateArray();
  static LocaleList getIRStateArray();

 private:
  bool persists() const { return persistLocale_ && persistLocale_(); }
  bool isInList(const LocalePtr& locale) const;
  void ensureList();

  bool displayNonRomanRestrictionMessage_ = false;
  std::optional<std::string> userSelectedLocale_;
  LocaleList qlocaleList_;
  LocalePtr userLocale_;
  std::optional<std::string> userEnrolledCountry_;
  std::optional<std::string> userEnrolledLanguage_;
  LocalePtr merchantPreferredLocale_;
  LocalePtr systemLocale_;
  LocalePtr defaultRow_;  // the United States row of the table built at creation
  PersistenceCallBack persistLocale_;
  LocaleChangedCallBack localeUpdateCallBack_;
};

}  // namespace quor
