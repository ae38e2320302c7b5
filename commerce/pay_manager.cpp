// Payment configuration, pay links and the wallet through the encrypted form client.
#include "commerce/pay_manager.h"


#include "account/game_config.h"
#include "account/login_net_manager.h"
#include "account/login_net_records.h"
#include "account/net/net_client.h"
#include "commerce/json_fields.h"
#include "platform/open_url.h"

namespace dd::commerce {

using nlohmann::json;

namespace {

// Builds the requests for the payment configuration, pay links and wallet, posts them through
// NetClient, and turns the answers into records. A purchase first calls GetPayConfig, and its
// PayConfigResp then goes into GetPayLink, which sends parts of it back to the service. The user
// id and the request addresses come from the LoginNetManager instance and are empty strings when
// there is none. The two address functions at the end decide which icon and page addresses may be
// used.
std::string LoginId() {
  account::LoginNetManager* m = account::LoginNetManager::Instance();
  return m ? m->loginId() : std::string();
}
std::string Url(account::LoginNetType t) {
  account::LoginNetManager* m = account::LoginNetManager::Instance();
  return m ? m->Url(t) : std::string();
}
// Sent as the nested "basic" object of each request, in addition to any top-level product_id.
json Basic() { return json{{"product_id", PayConfig::ProductId()}}; }

}  // namespace

// The JSON library finds these overloads by argument type when Get reads a nested record, so they
// must stay in the namespace of their types. Fields absent from the answer keep their struct
// defaults.
void from_json(const json& j, InitializeKey& v) {
  Get(j, "h5_host", v.h5_host);
  Get(j, "host", v.host);
}
void from_json(const json& j, ChannelInfo& v) {
  Get(j, "channel_code", v.channel_code);
  Get(j, "channel_function", v.channel_function);
  Get(j, "initialize_key", v.initialize_key);
  Get(j, "attribution_code", v.attribution_code);
}
void from_json(const json& j, Attributions& v) {
  Get(j, "attribution", v.attribution);
  Get(j, "icon", v.icon);
  // Each array element goes through the ChannelInfo overload, which in turn reads its
  // InitializeKey.
  Get(j, "channel_infos", v.channel_infos);
  Get(j, "desc", v.desc);
  Get(j, "sort", v.sort);
}
void from_json(const json& j, PayConfigResp& v) {
  Get(j, "pay_list", v.pay_list);
  Get(j, "original_pay_list", v.original_pay_list);
  Get(j, "h5_version", v.h5_version);
  Get(j, "attributions", v.attributions);
  Get(j, "interface_version", v.interface_version);
}
void from_json(const json& j, PayLinkResp& v) {
  Get(j, "ks", v.ks);
  Get(j, "link", v.link);
}

std::int32_t PayConfig::ProductId() {
  // Read from the configuration at the first call and then fixed for the whole run, so the
  // configuration must be in place before any request is built.
  static const std::int32_t id = account::GameConfig::Current().ProductId();
  return id;
}

// The body of the configuration request; only email, user_id and the product id vary, the rest are
// fixed values.
json PayManager::GetDic() {
  std::string email;
  if (account::LoginNetManager* m = account::LoginNetManager::Instance()) email = m->account();
  json d = json::object();
  d["order_type"] = "RECHARGE";
  d["platform"] = "APPROVAL";
  d["user_id"] = LoginId();
  d["country"] = "US";
  d["media_source"] = "approval";
  d["version_code"] = PayConfig::VersionCode;
  d["os_type"] = "";
  d["email"] = email;
  d["phone"] = "";
  d["product_id"] = PayConfig::ProductId();
  d["uuid"] = PayConfig::PlaceholderDeviceId;
  d["idfa"] = PayConfig::PlaceholderDeviceId;
  d["basic"] = Basic();
  return d;
}

json PayManager::PayLinkParameters(const PaymentComponentData& data, const std::string& amount, const std::string& type,
                                   const std::string& channelName, const PayConfigResp& resp) {
  json p = json::object();
  p["platform"] = PayConfig::Platform;
  p["product_id"] = PayConfig::ProductId();
  p["amount"] = amount;
  p["order_type"] = type;
  // The amount is sent in the currency it was shown in.
  p["currency"] = data.currency.empty() ? PayConfig::Currency : data.currency;
  p["channel"] = channelName;
  // These four values are passed back just as GetPayConfig delivered them, so resp has to come
  // from that answer and not be a default record.
  p["pay_list"] = resp.pay_list;
  p["original_pay_list"] = resp.original_pay_list;
  p["h5_version"] = resp.h5_version;
  p["interface_version"] = resp.interface_version;
  // A braced list whose entries are all pairs starting with a string becomes a JSON object. An
  // entry of another shape would turn the whole value into an array.
  p["connection_info"] = {{"user_agent", PayConfig::UserAgent}, {"device_id", PayConfig::DeviceId}, {"iP", PayConfig::IP},
                          {"country", PayConfig::Country},      {"media_source", PayConfig::MediaSource}};
  p["account_info"] = {{"user_id", LoginId()}, {"create_time", PayConfig::CreateTime}, {"role", PayConfig::Role},
                       {"birthday", PayConfig::Birthday}};
  // The amount appears here a second time as balance_money, taken from the same argument so that
  // the two cannot differ.
  p["extend_param"] = {{"uniwebview", 0}, {"theme", PayConfig::H5Theme}, {"language", PayConfig::Language},
                       {"balance_money", amount}, {"bonus_money", 0}, {"unity_webgl", 1}};
  p["item_type"] = data.itemType;
  p["item_count"] = data.goods;
  p["basic"] = Basic();
  return p;
}

void PayManager::GetPayConfig(ConfigCallback callback) {
  account::net::NetClient::PostWithUrl<PayConfigResp>(Url(account::LoginNetType::GetPayConfig), GetDic(), std::move(callback));
}

void PayManager::GetPayLink(const PaymentComponentData& data, const std::string& amount, const std::string& type,
                            const std::string& channelName, const PayConfigResp& resp, LinkCallback callback) {
  account::net::NetClient::PostWithUrl<PayLinkResp>(Url(account::LoginNetType::GetPayLink),
                                                    PayLinkParameters(data, amount, type, channelName, resp),
                                                    std::move(callback));
}

void PayManager::GetGem(GemCallback callback) {
  json p = {{"userId", LoginId()}, {"basic", Basic()}};
  account::net::NetClient::PostWithUrl<json>(Url(account::LoginNetType::LoadData), p,
                                              [cb = std::move(callback)](bool ok, json payload) {
                                                // Success needs both a good answer and a gem count
                                                // in it. An answer without one reports false and no
                                                // value, so a caller cannot mistake it for a balance
                                                // of 0.
                                                auto gems = ok ? account::WalletGems(payload) : std::nullopt;
                                                if (cb) cb(gems.has_value(), gems);
                                              });
}

void PayManager::SaveData(std::int64_t num, DoneCallback callback) {
  // The count sits three levels deep: 120 gems are sent as data, wallet, gem = 120. The doubled
  // braces make each level an object, not an array.
  json p = {{"userId", LoginId()}, {"data", {{"wallet", {{"gem", num}}}}}, {"basic", Basic()}};
  account::net::NetClient::PostWithUrl<json>(Url(account::LoginNetType::UpLoadData), p,
                                              [cb = std::move(callback)](bool ok, json) {
                                                if (cb) cb(ok);
                                              });
}

std::optional<std::string> PayIconAddress(const std::string& h5Host, const std::string& icon) {
  // Host and icon are joined as they are, with no slash added, so one of them must bring it. The
  // check follows on the joined text, because that is what gets loaded.
  std::string url = h5Host.find("://") != std::string::npos ? h5Host + icon : "https://" + h5Host + icon;
  if (!platform::IsOpenableUrl(url)) return std::nullopt;
  return url;
}

std::optional<std::string> PayPageAddress(const std::string& link) {
  if (!platform::IsOpenableUrl(link)) return std::nullopt;
  // A parameter added behind a fragment would belong to the fragment and never reach the server,
  // so such links are refused.
  if (link.find('#') != std::string::npos) return std::nullopt;
  // A link that already has a query, such as one ending in "?id=5", gets "&uniwebview=1";
  // otherwise "?" starts the query.
  return link + (link.find('?') == std::string::npos ? "?" : "&") + "uniwebview=1";
}

}  // namespace dd::commerce
