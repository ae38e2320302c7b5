// The key that signs the sandbox store's receipts: an RSA key pair of its own (the envelope key
// only unwraps request IVs), made at first start. The private key stays in the data folder;
// the public half is written next to it for clients:
//
//   receipt_key.pem          (0600)  PKCS#8 private key
//   receipt_public_key.json  (0600)  {"algorithm": "RSASSA-PKCS1-v1_5-SHA256",
//                                     "public_key_pem": "-----BEGIN PUBLIC KEY-----...",
//                                     "public_key_rsa_xml": "<RSAKeyValue>...</RSAKeyValue>"}
#pragma once

#include <memory>
#include <string>

#include "services/service.h"

namespace dd::services {

inline constexpr const char* kReceiptAlgorithm = "RSASSA-PKCS1-v1_5-SHA256";

class ReceiptSigner {
 public:
  // Reads the key, or makes and writes it when there is none; rewrites the public key file.
  // Nothing, with the reason, when the key file is unreadable or cannot be made.
  static std::unique_ptr<ReceiptSigner> LoadOrCreate(const DataLayout& layout, int bits, std::string& error);
  ~ReceiptSigner();
  ReceiptSigner(const ReceiptSigner&) = delete;
  ReceiptSigner& operator=(const ReceiptSigner&) = delete;

  // base64 of the signature of the text's bytes; empty when signing failed.
  std::string Sign(const std::string& text) const;
  std::string PublicKeyPem() const;
  // Signs a text and verifies the signature with the public half: false for a damaged key.
  bool Proven() const;
  std::string PublicKeyXml() const;

 private:
  struct Key;
  explicit ReceiptSigner(std::unique_ptr<Key> key);
  std::unique_ptr<Key> key_;
};

}  // namespace dd::services
