// JSON forms of the account service's records.
#include "account/login_net_records.h"

namespace dd::account {

using nlohmann::json;

namespace {

// Each to_json below starts from this object, which WriteRequestBase fills with the shared base
// fields; a record then adds only its own members.
json Base(const LoginNetRequestDataBase& r) {
  json j = json::object();
  net::WriteRequestBase(j, r);
  return j;
}

// Ids arrive as text or as numbers; both read as their decimal text.
std::string IdText(const json& j, const char* key) {
  auto it = j.find(key);
  // A missing or null id gives empty text; "17" stays as it is and the number 17 becomes "17". A
  // fraction, boolean, array or object reaches the throw below.
  if (it == j.end() || it->is_null()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
  // Same exception type and number the library raises for a wrong type, so one handler covers this
  // and a failed get.
  throw json::type_error::create(302, std::string(key) + " is not an id", &j);
}

template <typename T>
void Read(const json& j, const char* key, T& out) {
  // Null counts as missing and leaves `out` as it was; a value get cannot convert throws.
  if (auto it = j.find(key); it != j.end() && !it->is_null()) out = it->get<T>();
}

}  // namespace

void to_json(json& j, const LoginNetSendLogin& r) {
  // This assignment replaces the whole of `j`, so it has to come before the member writes.
  j = Base(r);
  j["email"] = r.email;
  j["password"] = r.password;
  j["phone"] = r.phone;
}
void to_json(json& j, const LoginNetSendRegister& r) {
  j = Base(r);
  j["email"] = r.email;
  j["phone"] = r.phone;
  j["password"] = r.password;
}
void to_json(json& j, const LoginNetSendVistorLogin& r) {
  j = Base(r);
  j["uuid"] = r.uuid;
  j["userId"] = r.userId;
  j["timeZone"] = r.timeZone;
}
void to_json(json& j, const LoginNetSendGetSecureCode& r) {
  j = Base(r);
  j["email"] = r.email;
}
void to_json(json& j, const LoginNetSendResetPwd& r) {
  j = Base(r);
  j["captcha"] = r.captcha;
  j["email"] = r.email;
  j["newPassword"] = r.newPassword;
}
void to_json(json& j, const LoginNetGetGetCoin& r) {
  j = Base(r);
  j["goldCoin"] = r.goldCoin;
  j["userId"] = r.userId;
}
void to_json(json& j, const DeleteAccount& r) { j = Base(r); }
void to_json(json& j, const LoginNetBareRequest& r) { j = Base(r); }

void from_json(const json& j, LoginNetBackLogin& r) {
  r.id = IdText(j, "id");
  r.liveUserId = IdText(j, "liveUserId");
}
void from_json(const json& j, LoginNetBackVisitorLogin& r) {
  r.id = IdText(j, "id");
  Read(j, "token", r.token);
}
void from_json(const json& j, LoginNetBackRefreshToken& r) {
  Read(j, "expireTime", r.expireTime);
  Read(j, "token", r.token);
  // Copied as raw JSON of whatever type, null included, so a wrong type here does not throw.
  if (auto it = j.find("basic"); it != j.end()) r.basic = *it;
  r.user_id = IdText(j, "user_id");
}
void from_json(const json&, LoginNetBackRegister&) {}
void from_json(const json&, LoginNetBackResetPwd&) {}
void from_json(const json&, LoginEmpty&) {}
void from_json(const json& j, LoginNetBackData& r) {
  Read(j, "goldCoin", r.goldCoin);
  // Read as a number, not through IdText: a text id such as "17" throws here.
  Read(j, "userId", r.userId);
}

}  // namespace dd::account
