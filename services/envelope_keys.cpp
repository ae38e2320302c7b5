// Making, storing and reading the envelope secrets.
#include "services/envelope_keys.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace dd::services {

namespace crypto = platform::crypto;
using nlohmann::json;

namespace {

// The alphabet holds 62 characters: 26 upper-case letters, 26 lower-case letters and 10 digits.
// RandomText relies on that count in its rejection bound and its modulo, so a longer or shorter
// alphabet means changing both numbers there.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `length` characters from the 62-character alphabet, uniformly.
std::string RandomText(std::size_t length) {
  std::string out;
  // Each round asks for twice the characters needed, so one round nearly always suffices; the
  // outer loop asks again when too many bytes were rejected. A length of 0 gives an empty string
  // without drawing a byte.
  while (out.size() < length)
    for (auto b : crypto::RandomBytes(length * 2)) {
      // 248 is 4 * 62, the largest multiple of 62 a byte can reach. Without the rejection, bytes
      // 248 to 255 would map to indexes 0 to 7 and make 'A' to 'H' more likely than the rest. Byte
      // 63 is kept and gives index 1, 'B'.
      if (b >= 248) continue;
      out += kAlphabet[b % 62];
      if (out.size() == length) break;
    }
  return out;
}

// The value needs no XML escaping, since Base64 text consists of letters, digits, '+', '/' and
// '='. The tag is written as given.
std::string Element(const char* tag, const crypto::Bytes& value) {
  return std::string("<") + tag + ">" + crypto::Base64Encode(value) + "</" + tag + ">";
}

// One table of names and member pointers drives both KeyFileJson and ParseKeyFile, so the two
// cannot disagree on a field. The names are the on-disk format: renaming one makes ParseKeyFile
// refuse existing key files.
const std::pair<const char*, crypto::Bytes crypto::RsaPrivateKey::*> kRsaFields[] = {
    {"modulus", &crypto::RsaPrivateKey::modulus}, {"exponent", &crypto::RsaPrivateKey::exponent},
    {"d", &crypto::RsaPrivateKey::d},             {"p", &crypto::RsaPrivateKey::p},
    {"q", &crypto::RsaPrivateKey::q},             {"dp", &crypto::RsaPrivateKey::dp},
    {"dq", &crypto::RsaPrivateKey::dq},           {"inverse_q", &crypto::RsaPrivateKey::inverseQ}};

std::string KeyFileJson(const EnvelopeKeys& k) {
  json rsa = json::object();
  for (const auto& [name, field] : kRsaFields) rsa[name] = crypto::Base64Encode(k.rsa.*field);
  return json{{"rsa", rsa}, {"envelope_aes_key", k.aesKey}, {"response_aes_iv", k.responseIv}, {"sign_key", k.signKey}}
      .dump(2);
}

// Accepts a file only when every field is there and well formed; one bad field gives nothing
// rather than half-filled keys. Extra members are ignored.
std::optional<EnvelopeKeys> ParseKeyFile(const std::string& text) {
  // With exceptions switched off, broken JSON yields a discarded value, which fails the is_object
  // test below.
  auto j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("rsa") || !j["rsa"].is_object()) return std::nullopt;
  EnvelopeKeys k;
  for (const auto& [name, field] : kRsaFields) {
    auto it = j["rsa"].find(name);
    if (it == j["rsa"].end() || !it->is_string()) return std::nullopt;
    auto bytes = crypto::Base64Decode(it->get<std::string>());
    if (!bytes || bytes->empty()) return std::nullopt;
    k.rsa.*field = std::move(*bytes);
  }
  // The last number is the required length, and 0 stands for any length but empty. The AES-128 key
  // and the CBC IV must be 16 bytes each, while the sign key may differ from the 15 characters
  // made for new files.
  for (auto [name, field, size] : {std::tuple{"envelope_aes_key", &k.aesKey, 16u},
                                   std::tuple{"response_aes_iv", &k.responseIv, 16u},
                                   std::tuple{"sign_key", &k.signKey, 0u}}) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    *field = it->get<std::string>();
    if ((size && field->size() != size) || field->empty()) return std::nullopt;
  }
  return k;
}

}  // namespace

// ParseKeyFile checks only the form of the values; this runs them through real operations, so
// numbers that decode well but do not belong together are caught at start instead of at the first
// request.
bool ProveKeys(const EnvelopeKeys& keys) {
  auto secret = crypto::RandomBytes(crypto::kAesBlockBytes);
  auto wrapped = crypto::RsaPkcs1Encrypt(crypto::RsaPublicKey{keys.rsa.modulus, keys.rsa.exponent}, secret);
  if (!wrapped) return false;
  auto unwrapped = crypto::RsaPkcs1Decrypt(keys.rsa, *wrapped);
  if (!unwrapped || *unwrapped != secret) return false;
  auto sealed = crypto::Aes128CbcEncrypt(crypto::ToBytes(keys.aesKey), crypto::ToBytes(keys.responseIv), secret);
  if (!sealed) return false;
  auto opened = crypto::Aes128CbcDecrypt(crypto::ToBytes(keys.aesKey), crypto::ToBytes(keys.responseIv), *sealed);
  return opened && *opened == secret;
}

std::string EnvelopeKeys::PublicKeyXml() const {
  return "<RSAKeyValue>" + Element("Modulus", rsa.modulus) + Element("Exponent", rsa.exponent) + "</RSAKeyValue>";
}

std::string EnvelopeKeys::ClientSettingsJson() const {
  return json{{"envelope_aes_key", aesKey},
              {"response_aes_iv", responseIv},
              {"sign_key", signKey},
              {"public_key_rsa_xml", PublicKeyXml()}}
      .dump(2);
}

bool WritePrivateFile(const std::filesystem::path& path, const std::string& text, std::string& error) {
  // A temporary name of this writer's own (mkostemp makes it 0600): two processes writing the
  // same file never write into each other's temporary file; the last rename wins whole.
  std::string pattern = path.string() + ".XXXXXX";
  // mkostemp replaces the six X in the buffer itself, so the name is copied to `temp` only after
  // the call. The file lies beside its target, which keeps the later rename within one file
  // system.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  std::filesystem::path temp = pattern;
  if (fd < 0) {
    error = "cannot write " + path.string();
    return false;
  }
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  std::size_t written = 0;
  // A write may take only part of the text, so the loop continues from what was written. An error
  // ends the loop early, and the length comparison below then reports the failure.
  while (written < text.size()) {
    auto n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so that after a crash the final name does not point at
  // contents that never reached the disk.
  bool ok = written == text.size() && ::fsync(fd) == 0;
  // close stands first in the condition so that the descriptor is released even when an earlier
  // step failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// `rsaBits` matters only when keys are made; a key file that is already there keeps its own size.
std::optional<EnvelopeKeys> LoadOrCreateKeys(const DataLayout& layout, int rsaBits, std::string& error) {
  std::optional<EnvelopeKeys> keys;
  std::error_code ec;
  if (std::filesystem::exists(layout.ServiceKey(), ec)) {
    std::ifstream in(layout.ServiceKey(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    keys = ParseKeyFile(text.str());
    // A damaged file is an error and is not replaced with fresh keys, since clients set up with
    // the old public key and AES key could then no longer talk to the service.
    if (!keys) {
      error = "the key file " + layout.ServiceKey().string() + " is unreadable";
      return std::nullopt;
    }
    if (!ProveKeys(*keys)) {
      error = "the key file " + layout.ServiceKey().string() +
              " does not hold a working key pair (a value in it is damaged); restore it from a backup";
      return std::nullopt;
    }
  } else {
    auto rsa = crypto::RsaGenerate(rsaBits);
    if (!rsa) {
      error = "cannot make an RSA key pair of " + std::to_string(rsaBits) + " bits";
      return std::nullopt;
    }
    keys = EnvelopeKeys{std::move(*rsa), RandomText(16), RandomText(16), RandomText(15)};
    // The key file is written before the client's settings, so a failure here leaves no settings
    // behind for keys that were never saved.
    if (!WritePrivateFile(layout.ServiceKey(), KeyFileJson(*keys), error)) return std::nullopt;
  }
  if (!WritePrivateFile(layout.EnvelopeSettings(), keys->ClientSettingsJson(), error)) return std::nullopt;
  return keys;
}

}  // namespace dd::services
