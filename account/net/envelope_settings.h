// The four settings of the request envelopes, shared with the account and payment services:
// the AES key of request bodies and response payloads, the IV of encrypted response payloads,
// the signing salt and the services' RSA public key (XML key-value form). They are deployment
// settings, read from a JSON file at start-up and checked then, so that a wrong key size is a
// clear error at start and not a failed request later:
//
//   { "envelope_aes_key": "<16 characters>", "response_aes_iv": "<16 characters>",
//     "sign_key": "<salt>", "public_key_rsa_xml": "<RSAKeyValue>...</RSAKeyValue>" }
//
// The values are never logged.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace dd::account::net {

struct EnvelopeSettings {
  std::string aesKey;
  std::string responseIv;
  std::string signKey;
  std::string publicKeyXml;

  // Empty when the settings are usable, otherwise what is wrong (without the values).
  std::string Problem() const;

  static std::optional<EnvelopeSettings> Parse(const std::string& jsonText, std::string& error);
  static std::optional<EnvelopeSettings> Load(const std::string& path, std::string& error);
  // The deployment's file: $DD_ENVELOPE_SETTINGS, or envelope.json in the data folder
  // (`dataDir`, or the user's data folder when it is empty).
  static std::string DeploymentPath(const std::filesystem::path& dataDir = {});

  // The process-wide settings the envelopes use. Install refuses (and answers the problem)
  // settings that are not usable.
  static std::string Install(EnvelopeSettings settings);
  static std::optional<EnvelopeSettings> Current();
  static void Uninstall();
};

}  // namespace dd::account::net
