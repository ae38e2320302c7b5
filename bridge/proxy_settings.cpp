// Reading the proxy settings file.
#include "bridge/proxy_settings.h"

#include <fstream>
#include <sstream>

namespace dd::bridge {

// Turns the text of a settings file into a ProxySettings, or into nothing plus one sentence in
// `error`. Load reads the whole file and hands the text to Parse, which checks the root, the three
// texts, the header, the fixed section and the default section in that order. It stops at the
// first failure, so one attempt reports one problem. The two member lists say which names must be
// present, not what type their values have.
const std::vector<std::string>& ProxySettings::HeaderMembers() {
  static const std::vector<std::string> kMembers = {
      "version_code", "media_source", "dpi",          "imsi",           "screen_height", "country",
      "adset",        "is_upgrade_user", "imei",      "google_aid",     "uuid",          "os",
      "version_name", "package_name", "screen_width", "android_id",     "os_language",   "product_id",
      "stats_sdk_version", "net",     "idfv",         "adgroup",        "os_version",    "phone_model",
      "install_days", "ab_test",      "campaign"};
  return kMembers;
}

const std::vector<std::string>& ProxySettings::FixedPaymentMembers() {
  static const std::vector<std::string> kMembers = {
      "from_sdk", "analy_sdk", "mail", "refund_url", "h5_url", "h5_source_url", "h5_pay_channel",
      "h5_mail_name", "bugly_id", "ad_host", "nat_host", "nat_3_reward", "nat_2_full", "nat_1_open"};
  return kMembers;
}

std::optional<ProxySettings> ProxySettings::Parse(const std::string& text, std::string& error) {
  // With exceptions switched off, malformed or empty text gives a discarded value, for which
  // is_object is false. It therefore ends in the same error as valid JSON of another kind, such as
  // [1].
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    error = "the proxy settings are not a JSON object";
    return std::nullopt;
  }
  auto text_of = [&](const char* name, std::string& out) {
    if (!j.contains(name) || !j[name].is_string()) {
      error = std::string("the proxy settings lack the text \"") + name + "\"";
      return false;
    }
    out = j[name].get<std::string>();
    return true;
  };
  ProxySettings s;
  if (!text_of("appName", s.appName) || !text_of("email", s.email) || !text_of("host", s.host)) return std::nullopt;

  if (!j.contains("header") || !j["header"].is_object()) {
    error = "the proxy settings lack the object \"header\"";
    return std::nullopt;
  }
  s.header = j["header"];
  // Presence is the whole test: a null "dpi" passes, and extra members stay in s.header.
  for (const auto& m : HeaderMembers())
    if (!s.header.contains(m)) {
      error = "the proxy settings' header lacks \"" + m + "\"";
      return std::nullopt;
    }

  const auto* fixed = j.contains("fixed") ? &j["fixed"] : nullptr;
  // contains goes before each [] because j is not const, and [] on a missing name would insert a
  // null member.
  if (!fixed || !fixed->is_object() || !fixed->contains("payment") || !(*fixed)["payment"].is_object()) {
    error = "the proxy settings lack \"fixed\".\"payment\"";
    return std::nullopt;
  }
  s.fixedPayment = (*fixed)["payment"];
  for (const auto& m : FixedPaymentMembers())
    if (!s.fixedPayment.contains(m)) {
      error = "the proxy settings' fixed payment settings lack \"" + m + "\"";
      return std::nullopt;
    }

  const auto* def = j.contains("default") ? &j["default"] : nullptr;
  // The product id must be a JSON integer: 7 passes, while 7.0 and "7" are refused.
  if (!def || !def->is_object() || !def->contains("payment") || !(*def)["payment"].is_object() ||
      !def->contains("productId") || !(*def)["productId"].is_number_integer()) {
    error = "the proxy settings lack \"default\".\"payment\" or \"default\".\"productId\"";
    return std::nullopt;
  }
  s.defaultPayment = (*def)["payment"];
  s.defaultProductId = (*def)["productId"].get<int>();
  return s;
}

std::optional<ProxySettings> ProxySettings::Load(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "no proxy settings file is configured";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the proxy settings file " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file leaves the text empty, and Parse then refuses it.
  text << in.rdbuf();
  return Parse(text.str(), error);
}

}  // namespace dd::bridge
