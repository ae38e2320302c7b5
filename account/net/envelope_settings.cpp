// Reading, checking and holding the envelope settings.
#include "account/net/envelope_settings.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "account/net/crypto_helpers.h"
#include "platform/settings_store.h"

namespace dd::account::net {

namespace {
// Reads the envelope settings from JSON, checks them and keeps one set for the whole process. Load
// hands the file's text to Parse, which returns settings only when Problem finds nothing wrong.
// Neither of them stores the result, so it has to go through Install before Current can give it
// out. gMutex guards each access to gCurrent.
std::mutex gMutex;
std::optional<EnvelopeSettings> gCurrent;
}  // namespace

std::string EnvelopeSettings::Problem() const {
  // The size counts bytes, not characters: sixteen letters that take two bytes each in UTF-8 make
  // 32 and are refused.
  if (aesKey.size() != 16)
    return "envelope_aes_key must be 16 bytes (AES-128), it has " + std::to_string(aesKey.size());
  if (responseIv.size() != 16)
    return "response_aes_iv must be 16 bytes, it has " + std::to_string(responseIv.size());
  if (signKey.empty()) return "sign_key is empty";
  if (!RSAEncryption::ParsePublicKeyXml(publicKeyXml)) return "public_key_rsa_xml is not an RSA public key";
  return {};
}

std::optional<EnvelopeSettings> EnvelopeSettings::Parse(const std::string& jsonText, std::string& error) {
  auto j = nlohmann::json::parse(jsonText, nullptr, false);
  if (!j.is_object()) {
    error = "the envelope settings are not a JSON object";
    return std::nullopt;
  }
  EnvelopeSettings s;
  // Pairs each JSON name with the member it fills; the first one missing or not a text ends the
  // reading with its name in the error.
  for (auto [name, field] : {std::pair{"envelope_aes_key", &s.aesKey}, std::pair{"response_aes_iv", &s.responseIv},
                             std::pair{"sign_key", &s.signKey}, std::pair{"public_key_rsa_xml", &s.publicKeyXml}}) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) {
      error = std::string("the envelope settings lack the text \"") + name + "\"";
      return std::nullopt;
    }
    *field = it->get<std::string>();
  }
  if (auto p = s.Problem(); !p.empty()) {
    error = "the envelope settings are unusable: " + p;
    return std::nullopt;
  }
  return s;
}

std::optional<EnvelopeSettings> EnvelopeSettings::Load(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the envelope settings file " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), error);
}

std::string EnvelopeSettings::DeploymentPath(const std::filesystem::path& dataDir) {
  // A variable that is set but empty counts as unset.
  if (const char* p = std::getenv("DD_ENVELOPE_SETTINGS"); p && *p) return p;
  return ((dataDir.empty() ? platform::DefaultDataDir() : dataDir) / "envelope.json").string();
}

std::string EnvelopeSettings::Install(EnvelopeSettings settings) {
  // Checked before anything is replaced, so refused settings leave the installed ones in force.
  if (auto p = settings.Problem(); !p.empty()) return p;
  std::lock_guard lock(gMutex);
  gCurrent = std::move(settings);
  return {};
}

std::optional<EnvelopeSettings> EnvelopeSettings::Current() {
  std::lock_guard lock(gMutex);
  // Returns a copy made under the lock, so a caller's settings stay the same through a later
  // Install or Uninstall.
  return gCurrent;
}

void EnvelopeSettings::Uninstall() {
  std::lock_guard lock(gMutex);
  gCurrent.reset();
}

}  // namespace dd::account::net
