#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quor::platform {

// The JSON access rule the whole library reads service answers by: a missing member and a
// member holding JSON null both read as absent. A receiver that is not an object reads every
// key as absent.
std::optional<nlohmann::json> q_nilOrObjectForKey(const nlohmann::json& object, const std::string& key);
// The same rule without a copy: the member itself, or null when it reads as absent. Readers of
// nested members use this, so a large or deep member is never copied to be looked at.
const nlohmann::json* q_memberForKey(const nlohmann::json& object, const std::string& key);
// The member when it is a string; absent otherwise (missing, null or another type).
std::optional<std::string> q_stringForKey(const nlohmann::json& object, const std::string& key);
// The member read as text, for members the service writes as either: a string as it is, a whole
// number in decimal, any other number as JSON writes it; absent otherwise.
std::optional<std::string> q_textOrNumberForKey(const nlohmann::json& object, const std::string& key);
// The member when it is a number (integer or floating); absent otherwise.
std::optional<double> q_numberForKey(const nlohmann::json& object, const std::string& key);
// The member when it is a boolean; absent otherwise.
std::optional<bool> q_boolForKey(const nlohmann::json& object, const std::string& key);

// Outside JSON text (service answers, request bodies, files) nests at most this many arrays and
// objects: copying, comparing and writing a value recurse once per level, so a deeper text is
// refused when it is read rather than exhausting the stack later. Real answers nest a dozen deep.
inline constexpr int kMaxJsonNestingDepth = 256;
// Whether `text` opens at most `maxDepth` arrays and objects inside each other (brackets inside
// strings do not count). Looks at the text only; it does not check that the text is JSON.
bool jsonNestingWithin(std::string_view text, int maxDepth = kMaxJsonNestingDepth);
// The same for a value made in code (the merchant's custom data): walks it without recursion, so
// a value nested past what the stack holds is measured, not crashed on.
bool jsonValueNestingWithin(const nlohmann::json& value, int maxDepth = kMaxJsonNestingDepth);
// Parses outside JSON text. A text that is not JSON, or that nests deeper than `maxDepth`,
// gives a discarded value (`is_discarded()`). Never throws.
nlohmann::json parseJsonText(std::string_view text, int maxDepth = kMaxJsonNestingDepth);

// How the platform's values that JSON lacks are carried in nlohmann::json inside this layer
// (user defaults, property lists):
// - data (bytes) is a JSON binary value (nlohmann::json::binary);
// - a date is an object with the single member "$date" holding seconds since 1970-01-01 UTC.
nlohmann::json jsonData(const std::string& bytes);
bool isJsonData(const nlohmann::json& value);
// The bytes of a binary value; absent for any other value.
std::optional<std::string> jsonDataBytes(const nlohmann::json& value);

nlohmann::json jsonDate(double secondsSince1970);
bool isJsonDate(const nlohmann::json& value);
std::optional<double> jsonDateSeconds(const nlohmann::json& value);

}  // namespace quor::platform
