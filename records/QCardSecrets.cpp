/*
 * Computes keyed digests of card numbers and security codes and erases secrets from memory. Both
 * digests go through one HMAC helper, whose key is created on first use and shared by the whole
 * process, so digests can be compared only within the same run.
 */
#include "records/QCardSecrets.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace quor::QCardSecrets {

namespace {

const std::array<unsigned char, 32>& processKey() {
  static std::array<unsigned char, 32> key{};
  static std::once_flag once;
  // Concurrent first callers wait here until the key is filled, so none of them sees the zeroed
  // array.
  std::call_once(once, [] {
    // Without randomness the digest would be guessable; a fixed key is never used instead.
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) std::abort();
  });
  return key;
}

// HMAC-SHA-256 under the process key, as hexadecimal.
std::string cardSecretDigest(std::string_view text) {
  const auto& key = processKey();
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), out, &length);
  std::string hex;
  // Each byte becomes two digits, so the 32 bytes of SHA-256 give 64.
  hex.reserve(length * 2);
  char pair[3];
  for (unsigned int i = 0; i < length; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", out[i]);
    hex += pair;
  }
  return hex;
}

}  // namespace

std::string digestOfCardNumber(std::string_view digits) { return cardSecretDigest(digits); }

std::string digestOfSecurityCode(std::string_view code) {
  // The label keeps the code "123" from having the same digest as the number "123".
  std::string labelled = "security code:";
  labelled.append(code);
  std::string digest = cardSecretDigest(labelled);
  wipe(labelled);
  return digest;
}

void wipe(std::string& secret) {
  // OPENSSL_cleanse is not optimised away as a plain overwrite could be. It must run before clear,
  // which sets the size to zero.
  if (!secret.empty()) OPENSSL_cleanse(secret.data(), secret.size());
  secret.clear();
}

void wipe(std::optional<std::string>& secret) {
  if (secret) wipe(*secret);
  secret.reset();
}

}  // namespace quor::QCardSecrets
