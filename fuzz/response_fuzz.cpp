// libFuzzer target for the response reader and the payload decoder: any bytes, read as an
// answer of the account form and of the payment form, into a record, a text and a boolean
// payload, and straight through the payload decoder as a text payload. Nothing may crash,
// leak or trip the sanitizers; unreadable input must end as code -1 or no payload.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "account/net/crypto_helpers.h"
#include "account/net/response_reader.h"
#include "framework/util.h"

namespace dd::fuzz {
struct Record {
  std::string name;
  int count = 0;
  std::vector<std::string> tags;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Record, name, count, tags)
}  // namespace dd::fuzz

namespace {

using dd::fuzz::Record;

// Fixed fuzzing keys (not the deployment's): encrypted seeds in the corpus use them.
const std::optional<dd::account::net::EnvelopeSettings>& Settings() {
  static const std::optional<dd::account::net::EnvelopeSettings> s = dd::account::net::EnvelopeSettings{
      "fuzz-aes-key-16b", "fuzz-resp-iv-16b", "fuzz-sign-salt1",
      "<RSAKeyValue><Modulus>AQAB</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>"};
  return s;
}

template <typename T>
void ReadAll(const std::string& bytes) {
  using namespace dd::account::net;
  for (auto form : {PayloadForm::JsonOrEncrypted, PayloadForm::EncryptedOnly}) {
    auto r = ByteToResponseData<T>(bytes, form, Settings());
    if (r.code == -1 && r.dataObject) std::abort();  // an unreadable answer never has a payload
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dd::framework::Util::IsLog = false;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  ReadAll<Record>(bytes);
  ReadAll<std::string>(bytes);
  ReadAll<bool>(bytes);
  using namespace dd::account::net;
  nlohmann::json asText = nlohmann::json::parse(bytes, nullptr, false).is_discarded() ? nlohmann::json(bytes)
                                                                                      : nlohmann::json(nullptr);
  if (asText.is_string() && asText.get_ref<const std::string&>().size() == size) {
    DecodePayload<Record>(asText, PayloadForm::JsonOrEncrypted, Settings());
    DecodePayload<std::string>(asText, PayloadForm::EncryptedOnly, Settings());
  }
  return 0;
}
