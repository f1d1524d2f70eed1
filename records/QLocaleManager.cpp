/*
 * Decides which locale is in force and keeps the table of supported ones. Rows are built once per
 * manager and compared by address, so lookups return the shared row and never a copy. sdkLocale()
 * asks the customer's choice, the merchant's preference, the device and then the United States
 * row; updateLanguageAndCountry() stores the answer as strings. Whatever changes the choice has to
 * run that refresh afterwards, and callbacks come after it.
 */
#include "records/QLocaleManager.h"

#include "platform/base/Device.h"
#include "platform/base/Singleton.h"
#include "records/QDataModel.h"
#include "records/QDataStorageManager.h"
#include "text/QLocaleInForce.h"
#include "text/UnicodeText.h"

namespace quor {

namespace {
platform::SingletonSlot<QLocaleManager>& localeManagerSlot() {
  static platform::SingletonSlot<QLocaleManager> localeManagerSlot("QLocaleManager");
  return localeManagerSlot;
}

// Each row holds country value, full name, short name, language value, language code, language
// name and numeric code. The numeric code is text because a JSON number may not start with a zero,
// as "076" does. The first row also becomes the manager's default, so the order matters.
const nlohmann::json& localeTable() {
  static const nlohmann::json table = nlohmann::json::parse(R"([
    [2, "United States", "US", 0, "en", "English", "840"],
    [1, "Canada", "CA", 0, "en", "English", "124"],
    [1, "Canada", "CA", 1, "fr", "French", "124"],
    [0, "Australia", "AU", 0, "en", "English", "36"],
    [6, "Mexico", "MX", 3, "es", "Spanish", "484"],
    [4, "Argentina", "AR", 3, "es", "Spanish", "32"],
    [5, "Chile", "CL", 3, "es", "Spanish", "152"],
    [7, "Peru", "PE", 3, "es", "Spanish", "604"],
    [8, "South Africa", "ZA", 0, "en", "English", "710"],
    [3, "China", "CN", 0, "en", "English", "156"],
    [3, "China", "CN", 4, "zh", "Simplified Chinese", "156"],
    [9, "New Zealand", "NZ", 0, "en", "English", "554"],
    [11, "Colombia", "CO", 3, "es", "Spanish", "170"],
    [10, "Hong Kong", "HK", 0, "en", "English", "344"],
    [10, "Hong Kong", "HK", 4, "zh", "Traditional Chinese", "344"],
    [12, "United Arab Emirates", "AE", 0, "en", "English", "784"],
    [13, "Singapore", "SG", 0, "en", "English", "702"],
    [14, "Malaysia", "MY", 0, "en", "English", "458"],
    [15, "Brazil", "BR", 2, "pt", "Portuguese", "076"],
    [16, "France", "FR", 1, "fr", "French", "250"],
    [18, "Poland", "PL", 5, "pl", "Polish", "616"],
    [19, "Ireland", "IE", 0, "en", "English", "372"],
    [20, "Spain", "ES", 3, "es", "Spanish", "724"],
    [21, "United Kingdom", "GB", 0, "en", "English", "826"]
  ])");
  return table;
}

// Three-element rows make country-only records: the position serves as the country value and the
// name as both full and short name. Inserting a name therefore renumbers those behind it.
QLocaleManager::LocaleList namedRecords(const std::vector<const char*>& names) {
  QLocaleManager::LocaleList out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    out.push_back(QLocale::initWithArray(nlohmann::json::array({static_cast<int>(i), names[i], names[i]})));
  }
  return out;
}
}  // namespace

std::shared_ptr<QLocaleManager> QLocaleManager::sharedInstance() {
  return localeManagerSlot().get([] { return std::make_shared<QLocaleManager>(); });
}

void QLocaleManager::selfDestruct() { localeManagerSlot().reset(); }

// Members are initialized in the order of their declaration, whatever is written here, so
// qlocaleList_ must be declared before defaultRow_. The table is never empty, which makes front()
// valid.
QLocaleManager::QLocaleManager() : qlocaleList_(setupQLocaleList()), defaultRow_(qlocaleList_.front()) {}

void QLocaleManager::initializeWithLocalePersistenceCallBack(PersistenceCallBack persistence,
                                                             LocaleChangedCallBack changed) {
  // Both callbacks are in place before the refresh, which can already load a stored locale through
  // userLocale(). The refresh itself does not call the change callback.
  persistLocale_ = std::move(persistence);
  localeUpdateCallBack_ = std::move(changed);
  updateLanguageAndCountry();
}

QLocaleManager::LocaleList QLocaleManager::setupQLocaleList() const {
  LocaleList list;
  for (const auto& row : localeTable()) list.push_back(QLocale::initWithArray(row));
  return list;
}

void QLocaleManager::ensureList() {
  // Rebuilt rows are new objects: a locale cached from the earlier list no longer passes
  // isInList().
  if (qlocaleList_.empty()) qlocaleList_ = setupQLocaleList();
}

bool QLocaleManager::isInList(const LocalePtr& locale) const {
  for (const auto& l : qlocaleList_) {
    // Compares addresses; a copy with equal codes does not count.
    if (l == locale) return true;
  }
  return false;
}

QLocaleManager::LocalePtr QLocaleManager::localeFromLanguageCode(const std::string& languageCode,
                                                                 const std::string& countryCode) {
  ensureList();
  for (const auto& l : qlocaleList_) {
    // Both codes must match exactly, including case. An absent code equals no text, and a pair
    // such as "fr" and "US" finds nothing.
    if (l->languageCode == languageCode && l->shortCountryName == countryCode) return l;
  }
  return nullptr;
}

QLocaleManager::LocalePtr QLocaleManager::localeFromLocaleString(const std::optional<std::string>& localeString) {
  // The length test comes first because substr(3) throws on a text shorter than three characters.
  if (!localeString || localeString->size() < 4) return nullptr;
  // The character at index 2 is not looked at, so "en_US" reads like "en-US". Everything after it
  // is the country: "zh-Hant-HK" searches for "Hant-HK" and gives null.
  return localeFromLanguageCode(localeString->substr(0, 2), localeString->substr(3));
}

QLocaleManager::LocalePtr QLocaleManager::merchantPreferredLocale() {
  if (merchantPreferredLocale_) return merchantPreferredLocale_;
  const auto& paymentInfo = QDataModel::sharedInstance()->paymentInfo();
  if (!paymentInfo || !paymentInfo->merchantInfo()) return nullptr;
  const auto& preferred = paymentInfo->merchantInfo()->preferredLocale;
  // Five characters cover both codes and the separator. Unlike localeFromLocaleString, anything
  // behind them is ignored.
  if (!preferred || preferred->size() < 5) return nullptr;
  // Only a hit is kept. While the payment information is missing or names an unsupported locale,
  // the next call looks again.
  merchantPreferredLocale_ = localeFromLanguageCode(preferred->substr(0, 2), preferred->substr(3, 2));
  return merchantPreferredLocale_;
}

QLocaleManager::LocalePtr QLocaleManager::systemLocale() {
  if (systemLocale_) return systemLocale_;
  const auto& device = platform::Device::current();
  if (device.preferredLanguages.empty()) return nullptr;
  // The country comes from the device's region, not from the language tag: "en-GB" with region
  // "IE" gives the Irish row. French with region "US" has no row, and sdkLocale() moves on.
  systemLocale_ = localeFromLanguageCode(device.preferredLanguages.front().substr(0, 2), device.regionCode);
  return systemLocale_;
}

QLocaleManager::LocalePtr QLocaleManager::sdkLocale() {
  // The customer's choice wins without a check against the list; the merchant's and the device's
  // locale must be in it.
  if (auto user = userLocale()) return user;
  ensureList();
  if (auto merchant = merchantPreferredLocale(); merchant && isInList(merchant)) return merchant;
  if (auto system = systemLocale(); system && isInList(system)) return system;
  for (const auto& l : qlocaleList_) {
    // 2 is the United States in the table's first column.
    if (l->countryEnum == 2) return l;
  }
  // Only a list replaced from outside can lack the United States row.
  return defaultRow_;
}

QLocaleManager::LocalePtr QLocaleManager::userLocale() {
  if (userLocale_) return userLocale_;
  if (!persists()) return nullptr;
  const auto stored = QDataStorageManager::retrieveObjectForKey(kQSDKUserLocaleString);
  // A stored text that matches no row leaves the field null, so storage is read again next time.
  if (stored && stored->is_string()) userLocale_ = localeFromLocaleString(stored->get<std::string>());
  return userLocale_;
}

void QLocaleManager::setUserLocale(const LocalePtr& locale) {
  // Compared by address. Setting the same row again neither stores nor refreshes anything.
  if (locale == userLocale_) return;
  userLocale_ = locale;
  // Stored before the derived strings are refreshed: the refresh reads the customer's locale
  // through the loading getter, which would otherwise bring a cleared locale back from storage.
  if (persists()) {
    // Stores the text, such as "en-US", and not the record; userLocale() looks the row up again
    // from it.
    QDataStorageManager::storeObject(locale ? std::optional<nlohmann::json>(locale->getLocaleString()) : std::nullopt,
                                     kQSDKUserLocaleString);
  }
  updateLanguageAndCountry();
}

void QLocaleManager::setUserLocaleFromLocaleString(const std::optional<std::string>& localeString) {
  // An absent or unsupported text arrives as null and so clears the choice. The callback below
  // runs even if nothing changed.
  setUserLocale(localeFromLocaleString(localeString));
  if (localeUpdateCallBack_) localeUpdateCallBack_();
}

void QLocaleManager::resetSDKLocale() {
  if (!persists()) {
    userLocale_.reset();
    QDataStorageManager::removeObjectForKey(kQSDKUserLocaleString);
  }
  updateLanguageAndCountry();
  if (localeUpdateCallBack_) localeUpdateCallBack_();
}

void QLocaleManager::updateLanguageAndCountry() {
  // Needs no null check, as sdkLocale() ends at defaultRow_. The strings are a snapshot: a
  // merchant preference that arrives later shows in them only after another refresh.
  const auto locale = sdkLocale();
  userEnrolledCountry_ = locale->shortCountryName;
  userEnrolledLanguage_ = locale->languageCode;
  userSelectedLocale_ = locale->getLocaleString();
}

QLocaleManager::LocalePtr QLocaleManager::defaultCountryFromArray(const LocaleList& list) {
  const auto current = sdkLocale();
  for (const auto& l : list) {
    // Matches the country alone. With French Canada in force and the list in table order, the
    // English Canada row is returned.
    if (l && l->countryEnum == current->countryEnum) return l;
  }
  // The fallbacks need not be in the given list, and the last one may be null.
  if (auto merchant = merchantPreferredLocale()) return merchant;
  return userLocale();
}

bool QLocaleManager::isCurrentLocaleInEU() {
  const auto code = sdkLocale()->shortCountryName;
  if (!code) return false;
  const auto lower = UnicodeText::lowerCased(*code);
  // A fixed list, with "gb" in it: a country added to the table answers false until its code is
  // added here.
  return lower == "gb" || lower == "fr" || lower == "ie" || lower == "pl" || lower == "es";
}

QLocaleManager::LocaleList QLocaleManager::getESStateArray() {
  // Numbered from 0 in this order, which makes Madrid 31. Every call builds new records, so
  // compare them by value and not by address.
  return namedRecords({"Alava",
                       "Albacete",
                       "Alicante",
                       "Almería",
                       "Asturias",
                       "Avila",
                       "Badajoz",
                       "Baleares",
                       "Barcelona",
                       "Burgos",
                       "Cáceres",
                       "Cádiz",
                       "Cantabria",
                       "Castellón",
                       "Ceuta",
                       "Ciudad Real",
                       "Córdoba",
                       "Cuenca",
                       "Girona",
                       "Granada",
                       "Guadelajara",
                       "Guipúzcoa",
                       "Huelva",
                       "Huesca",
                       "Jaén",
                       "La Coruña",
                       "La Rioja",
                       "Las Palmas",
                       "León",
                       "Lleida",
                       "Lugo",
                       "Madrid",
                       "Málaga",
                       "Melilla",
                       "Murcia",
                       "Navarra",
                       "Orense",
                       "Palencia",
                       "Pontevedra",
                       "Salamanca",
                       "Santa Cruz De Tenerife",
                       "Segovia",
                       "Sevilla",
                       "Soria",
                       "Tarragona",
                       "Teruel",
                       "Toledo",
                       "Valencia",
                       "Valladolid",
                       "Vizcaya",
                       "Zamora",
                       "Zaragoza"});
}

QLocaleManager::LocaleList QLocaleManager::getIRStateArray() {
  // Numbered the same way, from Carlow as 0 to Wicklow as 25.
  return namedRecords({"Carlow",    "Cavan",     "Clare",     "Cork",     "Donegal", "Dublin",    "Galway",
                       "Kerry",     "Kildare",   "Kilkenny",  "Laois",    "Leitrim", "Limerick",  "Longford",
                       "Louth",     "Mayo",      "Meath",     "Monaghan", "Offaly",  "Roscommon", "Sligo",
                       "Tipperary", "Waterford", "Westmeath", "Wexford",  "Wicklow"});
}

// The string lookup's view of the locale in force (text/QLocaleInForce.h).
QLocaleInForce localeInForce() {
  // Asks sdkLocale() directly instead of using the stored strings, so it does not depend on the
  // last refresh.
  const auto locale = QLocaleManager::sharedInstance()->sdkLocale();
  return {locale->languageCode, locale->shortCountryName};
}

}  // namespace quor
