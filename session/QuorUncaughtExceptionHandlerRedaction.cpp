// What of an exception's text may reach the crash record: no request or answer body (JSON, form or
// percent-encoded), and no value of a secret, credential or card number, whichever way the text
// spells it.
#include <array>
#include <string_view>
#include <vector>

#include "session/QuorUncaughtExceptionHandler.h"
#include "text/UnicodeText.h"

namespace quor {

namespace {

constexpr std::string_view kRedactedText = "[redacted]";
// Card numbers have 12 to 19 digits; a longer run may hide one just as well.
constexpr std::size_t kCardDigitsMin = 12;
// Digits stay one run across up to this many characters that are neither letters nor digits.
constexpr int kDigitGapMax = 3;

bool isAsciiLetterByte(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigitByte(char c) { return c >= '0' && c <= '9'; }
bool isNameByte(char c) { return isAsciiLetterByte(c) || isAsciiDigitByte(c) || c == '_' || c == '-' || c == '.'; }
bool isBlankByte(char c) { return c == ' ' || c == '\t'; }
bool isSpaceByte(char c) { return isBlankByte(c) || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char lowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerByte(c);
  return out;
}

// The words of a name, lower case: split at "_", "-", ".", blanks, where a lower-case letter
// meets an upper-case one and where letters meet digits ("securityAnswer", "security_answer",
// "Security Answer" alike; "answer1" is "answer" and "1").
std::vector<std::string> nameWords(std::string_view name) {
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_' || c == '-' || c == '.' || isBlankByte(c)) {
      if (!words.back().empty()) words.emplace_back();
      continue;
    }
    const char before = i > 0 ? name[i - 1] : '\0';
    const bool camel = c >= 'A' && c <= 'Z' && before >= 'a' && before <= 'z';
    const bool digits =
        i > 0 && isAsciiDigitByte(c) != isAsciiDigitByte(before) && (isAsciiLetterByte(c) || isAsciiLetterByte(before));
    if ((camel || digits) && !words.back().empty()) words.emplace_back();
    words.back() += lowerByte(c);
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// Names whose value is a secret: every secret field the checkout sends (password, newPassword,
// 2faValue, answerList, refresh_token, smChallengeToken, activationToken, cvv, accountNumber,
// paResPayload, taxId, tmSessionId and dfpSessionId, merchantApiKey; the headers access_token,
// q-token, Authorization, X-THMID, X-MERCHANT-API-KEY) and the usual labels of secrets. The first
// list is looked for anywhere in the name's words run together ("newPassword", "x-api-key",
// "access_token"); the second are short words that must be a word of the name or the whole name
// ("PIN", "cardPin", "PaRes", but not "spinner").
bool isSecretName(std::string_view name) {
  static constexpr std::array<std::string_view, 38> kInside = {"password",
                                                               "passwd",
                                                               "passphrase",
                                                               "passcode",
                                                               "secret",
                                                               "token",
                                                               "credential",
                                                               "authorization",
                                                               "apikey",
                                                               "accesskey",
                                                               "privatekey",
                                                               "cookie",
                                                               "securitycode",
                                                               "securityanswer",
                                                               "onetimecode",
                                                               "onetimepassword",
                                                               "verificationcode",
                                                               "authcode",
                                                               "smscode",
                                                               "cardnumber",
                                                               "accountnumber",
                                                               "ccnum",
                                                               "cvv",
                                                               "cvc",
                                                               "2fa",
                                                               "twofactor",
                                                               "totp",
                                                               "sessionid",
                                                               "sessid",
                                                               "thmid",
                                                               "jwt",
                                                               "csrf",
                                                               "xsrf",
                                                               "signature",
                                                               "parespayload",
                                                               "taxid",
                                                               "pincode",
                                                               "socialsecurity"};
  static constexpr std::array<std::string_view, 19> kWords = {"pwd", "pw",  "pass", "pin",    "otp",     "hotp", "mfa",
                                                              "cvn", "csc", "cid",  "answer", "answers", "auth", "ssn",
                                                              "pan", "sid", "iban", "cpf",    "pares"};
  const auto words = nameWords(name);
  std::string joined;
  for (const auto& w : words) joined += w;
  for (auto secret : kInside)
    if (joined.find(secret) != std::string::npos) return true;
  for (auto secret : kWords) {
    if (joined == secret) return true;
    for (const auto& w : words)
      if (w == secret) return true;
  }
  return false;
}

bool startsWithLower(std::string_view text, std::size_t at, std::string_view what) {
  if (at + what.size() > text.size()) return false;
  for (std::size_t k = 0; k < what.size(); ++k)
    if (lowerByte(text[at + k]) != what[k]) return false;
  return true;
}

std::size_t nameEnd(std::string_view text, std::size_t from) {
  while (from < text.size() && isNameByte(text[from])) ++from;
  return from;
}

// An unquoted value runs to a blank or to what ends a value in the usual notations.
std::size_t plainValueEnd(std::string_view text, std::size_t from) {
  static constexpr std::string_view kEnds = ",;&)]}\"'<>|`";
  while (from < text.size() && !isSpaceByte(text[from]) && kEnds.find(text[from]) == std::string_view::npos) ++from;
  return from;
}

bool hasDigit(std::string_view text) {
  for (char c : text)
    if (isAsciiDigitByte(c)) return true;
  return false;
}

// ---- bodies

// A JSON object or list of objects at `i` (`{"`, `[{"`, `{'`, or `{\"` inside a quoted text): the
// end of its outermost bracket (quotes respected), or of the text when it is cut short; npos when
// no body starts at `i`.
std::size_t jsonBodyEnd(std::string_view t, std::size_t i) {
  std::size_t k = i;
  const auto skipSpace = [&] {
    while (k < t.size() && isSpaceByte(t[k])) ++k;
  };
  if (t[k] == '[') {
    ++k;
    skipSpace();
    if (k >= t.size() || t[k] != '{') return std::string_view::npos;
  }
  if (t[k] != '{') return std::string_view::npos;
  ++k;
  skipSpace();
  const bool escaped = k + 1 < t.size() && t[k] == '\\' && t[k + 1] == '"';
  if (!escaped && (k >= t.size() || (t[k] != '"' && t[k] != '\''))) return std::string_view::npos;
  int depth = 0;
  char quote = 0;
  for (std::size_t p = i; p < t.size(); ++p) {
    const char c = t[p];
    if (escaped && c == '\\' && p + 1 < t.size() && (t[p + 1] == '"' || t[p + 1] == '\\')) {
      if (t[++p] == '"') quote = quote ? 0 : '"';
      continue;
    }
    if (quote) {
      if (c == '\\') {
        ++p;
      } else if (c == quote && !escaped) {
        quote = 0;
      }
      continue;
    }
    if (!escaped && (c == '"' || c == '\'')) {
      quote = c;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return p + 1;
    }
  }
  return t.size();
}

// A percent-encoded JSON body at `i` ("%7B%22", "%5B%7B%22"): the end of its unbroken run.
std::size_t percentBodyEnd(std::string_view t, std::size_t i) {
  if (!startsWithLower(t, i, "%7b%22") && !startsWithLower(t, i, "%5b%7b%22")) return std::string_view::npos;
  std::size_t end = i;
  while (end < t.size() && !isSpaceByte(t[end]) && std::string_view("\"'<>`").find(t[end]) == std::string_view::npos)
    ++end;
  return end;
}

bool isFormNameByte(char c) { return isNameByte(c) || c == '[' || c == ']' || c == '%'; }
bool endsFormValue(char c) { return isSpaceByte(c) || std::string_view("&\"'<>`,;").find(c) != std::string_view::npos; }

// A form body at `i`: "name=value" and at least one more part after "&". npos when none starts
// here; `noneBefore` then tells where the next one can start at the earliest.
std::size_t formBodyEnd(std::string_view t, std::size_t i, std::size_t& noneBefore) {
  std::size_t k = i;
  while (k < t.size() && isFormNameByte(t[k])) ++k;
  if (k == i || k >= t.size() || t[k] != '=') return std::string_view::npos;
  ++k;
  while (k < t.size() && !endsFormValue(t[k])) ++k;
  if (k >= t.size() || t[k] != '&') {
    // Any start before `k` ends its first part here too, without an "&".
    noneBefore = k;
    return std::string_view::npos;
  }
  while (k < t.size() && t[k] == '&') {
    ++k;
    while (k < t.size() && !endsFormValue(t[k])) ++k;
  }
  return k;
}

// Request and answer bodies go whole: they hold whatever the customer typed. One pass.
std::string removeBodies(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0, noForm = 0;
  while (i < t.size()) {
    std::size_t end = jsonBodyEnd(t, i);
    if (end == std::string_view::npos) end = percentBodyEnd(t, i);
    if (end == std::string_view::npos && i >= noForm && isNameByte(t[i]) &&
        (i == 0 || (!isFormNameByte(t[i - 1]) && t[i - 1] != '=' && t[i - 1] != '&'))) {
      end = formBodyEnd(t, i, noForm);
    }
    if (end == std::string_view::npos) {
      out += t[i++];
      continue;
    }
    out += kRedactedText;
    i = end;
  }
  return out;
}

// ---- values of secrets

// A cookie header holds several secrets, one a pair: "Cookie", "Set-Cookie".
bool isCookieName(std::string_view name) {
  const auto words = nameWords(name);
  return !words.empty() && words.back() == "cookie";
}

class SecretValueRedactor {
 public:
  explicit SecretValueRedactor(std::string_view text) : t_(text) {}

  std::string run() {
    out_.reserve(t_.size());
    while (i_ < t_.size()) {
      if (isNameByte(t_[i_]) && (i_ == 0 || !isNameByte(t_[i_ - 1]))) {
        name();
        continue;
      }
      if (t_.substr(i_, 3) == "://") {
        userInfo();
        continue;
      }
      out_ += t_[i_++];
    }
    return std::move(out_);
  }

 private:
  // A name at i_ (up to three words joined by single blanks, "security code"): when it names a
  // secret and a value follows, the value is replaced; otherwise the name is copied as it is.
  void name() {
    std::array<std::size_t, 3> ends{};
    std::size_t count = 0;
    std::size_t end = nameEnd(t_, i_);
    ends[count++] = end;
    while (count < ends.size() && end + 1 < t_.size() && t_[end] == ' ' && isAsciiLetterByte(t_[end + 1])) {
      end = nameEnd(t_, end + 1);
      ends[count++] = end;
    }
    for (std::size_t k = count; k-- > 0;) {
      const auto candidate = t_.substr(i_, ends[k] - i_);
      if (isSecretName(candidate) && valueAfter(ends[k], isCookieName(candidate))) return;
    }
    if (scheme(ends[0])) return;
    out_.append(t_.substr(i_, ends[0] - i_));
    i_ = ends[0];
  }

  // The value after a secret's name ending at `j`: after closing quotes or brackets (also
  // percent-encoded) and an index ("answers[0]", "answerList%5B%5D"), ":" or "=" (also
  // percent-encoded), or blanks alone when the value is quoted or holds a digit ("PIN 1234"). A
  // cookie header's value is the rest of its line: every pair in it.
  bool valueAfter(std::size_t j, bool wholeLine = false) {
    std::size_t k = afterNameSuffix(j);
    const std::size_t beforeBlanks = k;
    while (k < t_.size() && isBlankByte(t_[k])) ++k;
    bool separated = false;
    if (k == j && k < t_.size() && t_[k] == '>' && i_ > 0 && t_[i_ - 1] == '<') {
      ++k;  // an element: <password>...</password>
      separated = true;
    } else if (k < t_.size() && (t_[k] == ':' || t_[k] == '=')) {
      ++k;
      if (k < t_.size() && (t_[k] == '=' || t_[k] == '>')) ++k;
      separated = true;
    } else if (startsWithLower(t_, k, "%3a") || startsWithLower(t_, k, "%3d")) {
      k += 3;
      separated = true;
    }
    if (separated) {
      while (k < t_.size() && isBlankByte(t_[k])) ++k;
    } else if (k == beforeBlanks || k >= t_.size() ||
               !(std::string_view("\"'`").find(t_[k]) != std::string_view::npos ||
                 hasDigit(t_.substr(k, plainValueEnd(t_, k) - k)))) {
      return false;
    }
    if (k >= t_.size()) return false;
    out_.append(t_.substr(i_, k - i_));
    i_ = k;
    if (wholeLine && separated) {
      std::size_t end = i_;
      while (end < t_.size() && t_[end] != '\n' && t_[end] != '\r') ++end;
      out_ += kRedactedText;
      i_ = end;
      return true;
    }
    if (t_.substr(i_, kRedactedText.size()) == kRedactedText) return true;  // a body already gone
    if (quoted() || structure()) return true;
    if (!separated || !scheme(nameEnd(t_, i_))) plain();
    return true;
  }

  // Past what may close a name before its separator: quotes, brackets and backslashes, their
  // percent-encoded forms, and an index of a few characters ("[0]", "[]", "%5B%5D").
  std::size_t afterNameSuffix(std::size_t k) const {
    for (int n = 0; n < 6 && k < t_.size(); ++n) {
      if (std::string_view("\"'`]\\").find(t_[k]) != std::string_view::npos) {
        ++k;
      } else if (startsWithLower(t_, k, "%22") || startsWithLower(t_, k, "%27") || startsWithLower(t_, k, "%5d") ||
                 startsWithLower(t_, k, "%5c")) {
        k += 3;
      } else if (t_[k] == '[' || startsWithLower(t_, k, "%5b")) {
        const std::size_t close = t_[k] == '[' ? indexEnd(k + 1, "]") : indexEnd(k + 3, "%5d");
        if (close == std::string_view::npos) break;
        k = close;
      } else {
        break;
      }
    }
    return k;
  }
  // The end of an index closed by `close` within a few name characters from `from`, or npos.
  std::size_t indexEnd(std::size_t from, std::string_view close) const {
    for (std::size_t k = from; k < t_.size() && k < from + 12; ++k) {
      if (startsWithLower(t_, k, close)) return k + close.size();
      if (!isNameByte(t_[k])) break;
    }
    return std::string_view::npos;
  }

  // After "scheme://": a password in the address's user part ("user:password@host") goes.
  void userInfo() {
    out_.append(t_.substr(i_, 3));
    i_ += 3;
    std::size_t end = i_;
    while (end < t_.size() && !isSpaceByte(t_[end]) &&
           std::string_view("/?#\"'<>`").find(t_[end]) == std::string_view::npos)
      ++end;
    const std::size_t at = t_.substr(i_, end - i_).rfind('@');
    if (at == std::string_view::npos) return;
    const std::size_t colon = t_.substr(i_, at).find(':');
    if (colon == std::string_view::npos) return;
    out_.append(t_.substr(i_, colon + 1));
    out_ += kRedactedText;
    i_ += at;  // the "@" and the host are copied as they are
  }

  // A list or an object at i_ ("answers": ["..."]): everything inside its brackets goes.
  bool structure() {
    const char open = t_[i_];
    if (open != '{' && open != '[') return false;
    const char close = open == '{' ? '}' : ']';
    int depth = 0;
    char quote = 0;
    std::size_t k = i_;
    for (; k < t_.size(); ++k) {
      const char c = t_[k];
      if (quote) {
        if (c == '\\') {
          ++k;
        } else if (c == quote) {
          quote = 0;
        }
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == open) {
        ++depth;
      } else if (c == close && --depth == 0) {
        break;
      }
    }
    out_ += open;
    out_ += kRedactedText;
    if (k < t_.size()) out_ += close;
    i_ = std::min(k + 1, t_.size());
    return true;
  }

  // A quoted value at i_ ("...", '...', `...`, or \"...\" inside quoted text): its content goes.
  bool quoted() {
    std::size_t k = i_;
    const bool escaped = t_[k] == '\\';
    if (escaped) ++k;
    if (k >= t_.size() || std::string_view("\"'`").find(t_[k]) == std::string_view::npos) return false;
    const char quote = t_[k];
    const std::size_t contentStart = k + 1;
    std::size_t close = contentStart;
    for (; close < t_.size(); ++close) {
      if (t_[close] != quote) continue;
      const bool afterBackslash = close > contentStart && t_[close - 1] == '\\';
      if (escaped ? afterBackslash : !afterBackslash) break;
    }
    if (escaped && close < t_.size()) --close;  // the closing quote's backslash stays with it
    out_.append(t_.substr(i_, contentStart - i_));
    out_ += kRedactedText;
    i_ = std::min(close, t_.size());
    return true;
  }

  void plain() {
    const std::size_t end = plainValueEnd(t_, i_);
    if (end > i_) out_ += kRedactedText;
    i_ = end;
  }

  // "Bearer <token>" or "Basic <base64>" at i_ (the word ending at `wordEnd`): the credential goes.
  bool scheme(std::size_t wordEnd) {
    const std::string word = lowered(t_.substr(i_, wordEnd - i_));
    if (word != "bearer" && word != "basic" && word != "digest" && word != "token") return false;
    std::size_t k = wordEnd;
    while (k < t_.size() && isBlankByte(t_[k])) ++k;
    if (k == wordEnd || k >= t_.size()) return false;
    std::size_t end = k;
    while (end < t_.size() && (isAsciiLetterByte(t_[end]) || isAsciiDigitByte(t_[end]) ||
                               std::string_view("-._~+/=").find(t_[end]) != std::string_view::npos))
      ++end;
    const std::size_t length = end - k;
    if (length == 0) return false;
    // Plain words after "basic" stay ("basic checks failed"): a credential is base64, whole quads.
    if (word == "basic" && (length < 8 || length % 4 != 0)) return false;
    if (word == "token" && !hasDigit(t_.substr(k, length))) return false;
    out_.append(t_.substr(i_, k - i_));
    out_ += kRedactedText;
    i_ = end;
    return true;
  }

  std::string_view t_;
  std::size_t i_ = 0;
  std::string out_;
};

// The code point at `at` and its length in bytes; an invalid byte reads as itself, one byte long.
char32_t codePointAt(std::string_view t, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char lead = byte(at);
  length = 1;
  if (lead < 0x80) return lead;
  const std::size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (extra == 0 || at + extra >= t.size()) return 0xFFFD;
  char32_t c = lead & (0x3F >> extra);
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(at + k) & 0x3F);
  }
  length = extra + 1;
  return c;
}

bool isDigitPoint(char32_t c) { return (c >= '0' && c <= '9') || (c >= 0x80 && UnicodeText::isDecimalDigit(c)); }
bool isGapPoint(char32_t c) { return !isDigitPoint(c) && !(c < 0x80 && isAsciiLetterByte(static_cast<char>(c))); }

// Runs of at least kCardDigitsMin digits, whatever separates them (blanks, dashes, dots, "_",
// "/", line breaks, up to kDigitGapMax characters at a time), are replaced whole.
std::string redactDigitRuns(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  std::size_t i = 0;
  while (i < t.size()) {
    std::size_t length = 0;
    if (!isDigitPoint(codePointAt(t, i, length))) {
      out.append(t.substr(i, length));
      i += length;
      continue;
    }
    std::size_t digits = 0, end = i, k = i;
    while (k < t.size()) {
      if (isDigitPoint(codePointAt(t, k, length))) {
        ++digits;
        k += length;
        end = k;
        continue;
      }
      std::size_t gapEnd = k;
      int gap = 0;
      while (gapEnd < t.size() && gap < kDigitGapMax && isGapPoint(codePointAt(t, gapEnd, length))) {
        gapEnd += length;
        ++gap;
      }
      if (gap == 0 || gapEnd >= t.size() || !isDigitPoint(codePointAt(t, gapEnd, length))) break;
      k = gapEnd;
    }
    if (digits >= kCardDigitsMin) {
      out += kRedactedText;
    } else {
      out.append(t.substr(i, end - i));
    }
    i = end;
  }
  return out;
}

}  // namespace

std::string QuorUncaughtExceptionHandler::redactSecrets(const std::string& text) {
  return redactDigitRuns(SecretValueRedactor(removeBodies(text)).run());
}

}  // namespace quor
