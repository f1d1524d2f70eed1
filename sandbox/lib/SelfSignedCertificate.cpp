/*
 * Makes a P-256 key and a certificate signed with that same key through OpenSSL, then writes both
 * as PEM files. The certificate's fields and extensions are filled in before the signing, because
 * the signature covers them. Keys, certificates and files are held by unique_ptr, so an early
 * return releases them.
 */
#include "sandbox/lib/SelfSignedCertificate.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace quor::sandbox {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct Deleter {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
  void operator()(FILE* f) const { std::fclose(f); }
};

// The certificate is its own issuer, hence `cert` twice in the context. The "hash" value is
// computed from the public key, so that must be set first. X509_add_ext stores a copy, so `ext` is
// still freed here.
bool addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, Deleter> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

}  // namespace

std::optional<SelfSignedCertificate> SelfSignedCertificate::generate(const std::string& folder) {
  std::unique_ptr<EVP_PKEY, Deleter> key(EVP_EC_gen("P-256"));
  if (!key) return std::nullopt;
  std::unique_ptr<X509, Deleter> cert(X509_new());
  if (!cert) return std::nullopt;
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Starting a minute ago lets a client whose clock runs slightly behind accept it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  // This points into the certificate, which keeps ownership: adding the entry edits the subject in
  // place.
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("quor sandbox"), -1, -1,
                             0);
  X509_set_issuer_name(cert.get(), name);
  if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !addExtension(cert.get(), NID_subject_key_identifier, "hash") ||
      !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
    return std::nullopt;
  }
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return std::nullopt;

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  SelfSignedCertificate out{(std::filesystem::path(folder) / "sandbox-cert.pem").string(),
                            (std::filesystem::path(folder) / "sandbox-key.pem").string()};
  {
    std::unique_ptr<FILE, Deleter> f(std::fopen(out.certificateFile.c_str(), "wb"));
    if (!f || PEM_write_X509(f.get(), cert.get()) != 1) return std::nullopt;
  }
  {
    std::unique_ptr<FILE, Deleter> f(std::fopen(out.privateKeyFile.c_str(), "wb"));
    if (!f || PEM_write_PrivateKey(f.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) return std::nullopt;
  }
  std::filesystem::permissions(out.privateKeyFile,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace, ec);
  return out;
}

}  // namespace quor::sandbox
