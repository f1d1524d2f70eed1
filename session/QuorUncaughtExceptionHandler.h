#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/ExceptionCapture.h"

namespace quor {

// The crash record's file name in Documents.
inline constexpr const char* ZolSDKCrashLog = "ZolSDKCrashLog.txt";

// Records an uncaught exception of the host process for the next run: the crash record in
// Documents and the crash marker (the merchant API key of the moment) in the store.
class QuorUncaughtExceptionHandler {
 public:
  // Makes the recorder the process's uncaught-exception handler, once; a handler installed before
  // it runs after it.
  static void install();
  static bool isInstalled();

  // The recorder itself: writes the record, then the marker.
  static void recordCrash(const platform::UncaughtException& exception);
  // "exceptionDetails", "timeStamp" and "actionDuringCrash" of an exception, as stored.
  static nlohmann::json crashRecord(const platform::UncaughtException& exception);
  // Request and answer bodies, card numbers and credential values in a text replaced by
  // "[redacted]", so that no record holds them: every JSON object or list of objects (also inside
  // a quoted text or percent-encoded) and every form body whole; the value after any spelling of
  // a secret's name (every secret field the checkout sends, password, token, one-time code,
  // security answer, session id, PIN, CVV...; quoted or not, indexed or not, after ":" or "=" or
  // their percent-encoded forms, or after blanks when it holds a digit), a cookie header's every
  // pair, the password in an address's user part, bearer and basic credentials, and every run of
  // 12 or more digits whatever separates them. Linear in the text.
  static std::string redactSecrets(const std::string& text);
  static std::filesystem::path crashLogPath();
};

}  // namespace quor
