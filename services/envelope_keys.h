// The service's envelope secrets: its RSA key pair (the client wraps each request IV with the
// public half), the AES key of bodies and payloads, the IV of encrypted answers and the
// signing salt. Made at first start and kept in the data folder:
//
//   service_key.json (0600)  {"rsa": {"modulus", "exponent", "d", "p", "q", "dp", "dq",
//                             "inverse_q"} (base64), "envelope_aes_key", "response_aes_iv",
//                             "sign_key"}
//   envelope.json    (0600)  the client's settings: {"envelope_aes_key", "response_aes_iv",
//                             "sign_key", "public_key_rsa_xml"}, rewritten at every start
#pragma once

#include <optional>
#include <string>

#include "platform/net/crypto.h"
#include "services/service.h"

namespace dd::services {

struct EnvelopeKeys {
  platform::crypto::RsaPrivateKey rsa;
  std::string aesKey;      // 16 characters
  std::string responseIv;  // 16 characters
  std::string signKey;     // 15 characters

  // <RSAKeyValue><Modulus>..</Modulus><Exponent>..</Exponent></RSAKeyValue>
  std::string PublicKeyXml() const;
  // The client's envelope settings document.
  std::string ClientSettingsJson() const;
};

// Reads the key file, or makes the keys and writes it when there is none; then (re)writes the
// client's settings. Nothing, with the reason, when the file is unreadable or cannot be made.
std::optional<EnvelopeKeys> LoadOrCreateKeys(const DataLayout& layout, int rsaBits, std::string& error);

// Whether the keys work: a random value wrapped with the public half opens with the private
// half, and the AES key seals and opens it.
bool ProveKeys(const EnvelopeKeys& keys);

// Writes `text` to `path` through a temporary file, readable and writable by the owner only.
bool WritePrivateFile(const std::filesystem::path& path, const std::string& text, std::string& error);

}  // namespace dd::services
